// Keyboard movement in a list whose entries may be disabled.

// Tries start, start + step, start + 2·step, ... around the list, each position at most once;
// the first enabled option wins. -1 when there is none.
export function nextEnabledOption(
  options: readonly { disabled?: boolean }[],
  start: number,
  step: 1 | -1,
): number {
  const count = options.length;
  if (count === 0) return -1;
  for (let tried = 0; tried < count; tried += 1) {
    const index = (((start + step * tried) % count) + count) % count;
    if (options[index]?.disabled !== true) return index;
  }
  return -1;
}
