// Shared by all tooltips: when any tooltip was last shown. Moving from one tooltip to the next
// within this window shows the next at once.

export const warmWindowMs = 500;

let lastShownAt = Number.NEGATIVE_INFINITY;

export function markTooltipShown(now: number = Date.now()): void {
  lastShownAt = now;
}

export function tooltipsAreWarm(now: number = Date.now()): boolean {
  return now - lastShownAt < warmWindowMs;
}

export function resetTooltipClock(): void {
  lastShownAt = Number.NEGATIVE_INFINITY;
}
