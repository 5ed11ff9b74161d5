// Placement rules of the kit's floating layers, one table per rule.
import { describe, expect, it } from 'vitest';

import { placeMenu } from './menuPosition';
import { placeOverflowPopover, placePopover } from './placePopover';
import { placeTooltip } from './placeTooltip';

const window1024 = { width: 1024, height: 720 };

function box(left: number, top: number, width: number, height: number) {
  return { left, top, right: left + width, bottom: top + height };
}

describe('placePopover', () => {
  const cases = [
    { name: 'fits below', anchor: box(100, 100, 120, 32), size: { width: 200, height: 300 }, direction: 'down', want: { top: 140, left: 100 } },
    { name: 'exactly fits below', anchor: box(100, 100, 120, 32), size: { width: 200, height: 572 }, direction: 'down', want: { top: 140, left: 100 } },
    { name: 'one pixel too tall for below opens above', anchor: box(100, 600, 120, 32), size: { width: 200, height: 73 }, direction: 'down', want: { top: 519, left: 100 } },
    { name: 'taller than the room above is kept 8 px from the top', anchor: box(100, 300, 120, 32), size: { width: 200, height: 500 }, direction: 'down', want: { top: 8, left: 100 } },
    { name: 'up with room above', anchor: box(100, 400, 120, 32), size: { width: 200, height: 200 }, direction: 'up', want: { top: 192, left: 100 } },
    { name: 'up at the top edge flips below', anchor: box(100, 20, 120, 32), size: { width: 200, height: 200 }, direction: 'up', want: { top: 60, left: 100 } },
    { name: 'near the right edge shifts left to stay 8 px inside', anchor: box(950, 100, 60, 32), size: { width: 200, height: 100 }, direction: 'down', want: { top: 140, left: 816 } },
    { name: 'left of the window is raised to 8 px', anchor: box(-40, 100, 60, 32), size: { width: 200, height: 100 }, direction: 'down', want: { top: 140, left: 8 } },
  ] as const;
  for (const c of cases) {
    it(c.name, () => {
      expect(placePopover(c.anchor, c.size, window1024, c.direction)).toEqual(c.want);
    });
  }
});

describe('placeOverflowPopover', () => {
  const cases = [
    { name: 'below, right edges aligned', button: box(500, 100, 28, 28), size: { width: 240, height: 200 }, want: { top: 132, left: 288 } },
    { name: 'near the bottom-right opens above', button: box(980, 650, 28, 28), size: { width: 240, height: 200 }, want: { top: 446, left: 768 } },
    { name: 'would pass the left edge: left edges aligned', button: box(100, 100, 28, 28), size: { width: 240, height: 200 }, want: { top: 132, left: 100 } },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(placeOverflowPopover(c.button, c.size, window1024)).toEqual(c.want);
    });
  }
});

describe('placeMenu', () => {
  it('opens above near the bottom with its full height, its bottom 4 px above the trigger', () => {
    const position = placeMenu(box(100, 660, 200, 36), { width: 200, height: 240 }, window1024);
    expect(position).toEqual({ top: 416, left: 100, flipUp: true });
  });

  it('near the bottom-right opens above with its right edge on the trigger right edge', () => {
    const position = placeMenu(box(900, 660, 100, 36), { width: 200, height: 160 }, window1024);
    expect(position).toEqual({ top: 496, left: 800, flipUp: true });
  });
});

describe('placeTooltip', () => {
  it('a tooltip wanted on top of an anchor at the top edge shows below it', () => {
    const position = placeTooltip(box(400, 2, 28, 28), { width: 80, height: 28 }, 'top', window1024);
    expect(position).toEqual({ placement: 'bottom', top: 38, left: 374, arrow: 40 });
  });
});
