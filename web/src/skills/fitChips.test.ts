import { describe, expect, it } from 'vitest';

import { visibleChipCount } from './fitChips';

const ten = Array<number>(10).fill(60);

function measure(rowWidth: number, overrides: Partial<Parameters<typeof visibleChipCount>[0]> = {}) {
  return visibleChipCount({
    rowWidth,
    labelWidth: 50,
    chipWidths: ten,
    moreWidth: 28,
    addWidth: 28,
    measuredItems: 13,
    expectedItems: 13,
    ...overrides,
  });
}

describe('visibleChipCount', () => {
  // label 50 + N chips of 60 + more 28 + add 28, 8 px between items, 4 px allowance.
  const cases: [string, number, number][] = [
    ['narrow row shows a prefix', 300, 2], // 50+120+28+28 + 4*8 = 258 <= 296; three need 326
    ['one pixel short of three chips', 329, 2],
    ['exactly three chips', 330, 3],
    ['wider row shows more', 600, 6],
    ['all ten fit without the more button', 50 + 600 + 28 + 11 * 8 + 4, 10],
    ['room for label and buttons only', 130, 0],
    ['not even the buttons fit', 60, 0],
  ];
  for (const [name, width, want] of cases) {
    it(name, () => expect(measure(width)).toBe(want));
  }

  it('without the label more chips fit', () => {
    expect(measure(350)).toBe(3);
    expect(measure(350, { labelWidth: null })).toBe(4);
  });

  it('shows every chip when nothing sensible was measured', () => {
    expect(measure(0)).toBe(10);
    expect(measure(300, { measuredItems: 5 })).toBe(10);
    expect(measure(300, { chipWidths: [60, 0, 60] })).toBe(3);
  });
});
