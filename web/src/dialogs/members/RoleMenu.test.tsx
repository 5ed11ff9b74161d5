import { describe, expect, it } from 'vitest';

import { placeRoleMenu } from './RoleMenu';

describe('placeRoleMenu', () => {
  const menu = { width: 160, height: 120 };
  const cases = [
    { name: 'below, right-aligned', trigger: { top: 100, bottom: 124, left: 400, right: 480 }, want: { top: 128, left: 320 } },
    { name: 'above when it would end within 8 px of the bottom', trigger: { top: 570, bottom: 594, left: 400, right: 480 }, want: { top: 446, left: 320 } },
    { name: 'just fits below', trigger: { top: 444, bottom: 468, left: 400, right: 480 }, want: { top: 472, left: 320 } },
    { name: 'left-aligned near the left edge', trigger: { top: 100, bottom: 124, left: 20, right: 100 }, want: { top: 128, left: 20 } },
  ];
  it.each(cases)('$name', ({ trigger, want }) => {
    expect(placeRoleMenu(trigger, menu, { height: 600 })).toEqual(want);
  });
});
