// Where a list box menu opens: below its trigger unless that would leave the window, and
// aligned to the trigger's left edge unless it would run past the right edge.

export interface MenuPosition {
  top: number;
  left: number;
  flipUp: boolean;
}

const offset = 4;
const edge = 8;

export function placeMenu(
  trigger: { top: number; bottom: number; left: number; right: number },
  menu: { width: number; height: number },
  viewport: { width: number; height: number },
): MenuPosition {
  const flipUp = trigger.bottom + offset + menu.height > viewport.height - edge;
  const top = flipUp ? trigger.top - menu.height - offset : trigger.bottom + offset;
  const left =
    trigger.left + menu.width > viewport.width - edge ? trigger.right - menu.width : trigger.left;
  return { top, left, flipUp };
}
