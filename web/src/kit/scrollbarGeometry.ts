// Size and offset of the overlay scrollbar's thumb.

export const minThumbHeight = 28;

export interface ThumbGeometry {
  height: number;
  offset: number;
}

// visible: the target's client height, content: its scroll height, scrolled: its scroll offset,
// track: its on-screen height.
export function thumbGeometry(
  visible: number,
  content: number,
  scrolled: number,
  track: number,
): ThumbGeometry {
  if (content <= visible || track <= 0) return { height: 0, offset: 0 };
  const height = Math.max(minThumbHeight, (track * visible) / content);
  const range = content - visible;
  const offset = range > 0 ? ((track - height) * scrolled) / range : 0;
  return { height, offset };
}

// The fade's easing: fast at first, settling at the end.
export function easeOutCubic(progress: number): number {
  return 1 - (1 - progress) ** 3;
}
