// The device page's card list with many records: it draws the cards near the visible part of its
// scroll container, follows scrolling, keeps the focused card, and tells each card's place.
import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { renderInEnglish } from '../../../test-fixtures/skills/renderInEnglish';
import type { LibrarySkillListItem } from '../../host/records/libraryRecords';
import { libraryRecordOf } from '../../skills/deviceRecords';
import type { DeviceSkillRecord } from '../../skills/deviceRecords';
import { RecordCardList } from './DeviceRecordCards';

const count = 120;
const rowHeight = 150;
const viewHeight = 600;

function item(i: number): LibrarySkillListItem {
  const name = `skill-${String(i).padStart(3, '0')}`;
  return {
    id: `L${i}`, slug: name, relPath: name, title: name, description: `Does task ${i}`, version: '1.0.0',
    icon: null, iconBlobRef: null, iconSource: null, contentHash: `c${i}`, manifestJson: null,
    displayName: null, displayDescription: null, displayVersion: null, tags: [],
    createdAt: '2024-01-01T00:00:00Z', updatedAt: '2024-01-01T00:00:00Z', attribution: null,
    attributionWorkspaceIds: [], actionState: 'can_upload', listingSyncState: 'not_uploaded', source: 'local',
    libraryPath: `/home/u/.agents/skills/${name}`, createdAtMs: null, modifiedAtMs: null, deployments: [],
  };
}

const records = Array.from({ length: count }, (_, i) => libraryRecordOf(item(i)));

// jsdom lays nothing out: the scroll container shows `viewHeight` px, every card row is
// `rowHeight` px high, and the list moves up as the container scrolls.
function fakeLayout(scroller: () => HTMLElement | null) {
  Object.defineProperty(HTMLElement.prototype, 'clientHeight', {
    configurable: true,
    get(this: HTMLElement) {
      return this === scroller() ? viewHeight : 0;
    },
  });
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    const top = this.classList.contains('record-card-list') ? -(scroller()?.scrollTop ?? 0) : 0;
    const height = this.classList.contains('record-card-list__item') ? rowHeight : 0;
    return { top, bottom: top + height, left: 0, right: 0, width: 0, height, x: 0, y: top, toJSON: () => ({}) } as DOMRect;
  });
}

const drawnNames = () => [...document.querySelectorAll('.skill-card__name-text')].map((n) => n.textContent);

function renderList(actionOf: (record: DeviceSkillRecord) => null = () => null) {
  const view = renderInEnglish(
    <div className="scroller" style={{ overflowY: 'auto' }}>
      <RecordCardList
        records={records}
        variant="library"
        cloudIcons={new Map()}
        iconOverrides={{}}
        iconReload={0}
        actionOf={actionOf}
        menuOf={() => []}
        footerLeftOf={() => null}
        titleExtraOf={() => null}
        onAction={() => undefined}
        onMenu={() => undefined}
        onOpenDetail={() => undefined}
      />
    </div>,
  );
  return { ...view, scroller: view.container.querySelector('.scroller') as HTMLElement };
}

async function scrollTo(scroller: HTMLElement, top: number) {
  await act(async () => {
    scroller.scrollTop = top;
    fireEvent.scroll(scroller);
    await new Promise((resolve) => requestAnimationFrame(resolve));
  });
}

let scroller: HTMLElement | null = null;
beforeEach(() => {
  scroller = null;
  fakeLayout(() => scroller);
});

describe('RecordCardList with many records', () => {
  it('draws the cards near the top with their place in the whole list', () => {
    const view = renderList();
    scroller = view.scroller;
    const names = drawnNames();
    expect(names[0]).toBe('skill-000');
    expect(names.length).toBeGreaterThan(0);
    expect(names.length).toBeLessThan(count / 3);
    const items = [...document.querySelectorAll('.record-card-list__item')];
    expect(items.map((li) => li.getAttribute('aria-posinset'))).toEqual(names.map((_, i) => String(i + 1)));
    expect(items.every((li) => li.getAttribute('aria-setsize') === String(count))).toBe(true);
    const list = document.querySelector('.record-card-list') as HTMLElement;
    expect(list.style.paddingTop).toBe('0px');
    expect(Number.parseFloat(list.style.paddingBottom)).toBeGreaterThan(0);
  });

  it('follows the scroll position to the end of the list and back', async () => {
    const view = renderList();
    scroller = view.scroller;
    await scrollTo(view.scroller, 1_000_000);
    await waitFor(() => expect(drawnNames()).toContain('skill-119'));
    expect(drawnNames()).not.toContain('skill-000');
    const list = document.querySelector('.record-card-list') as HTMLElement;
    expect(Number.parseFloat(list.style.paddingTop)).toBeGreaterThan(0);
    expect(list.style.paddingBottom).toBe('0px');
    await scrollTo(view.scroller, 0);
    await waitFor(() => expect(drawnNames()[0]).toBe('skill-000'));
    expect(drawnNames()).not.toContain('skill-119');
  });

  it('works out the parts of only the cards that come into view when the list scrolls', async () => {
    const actionOf = vi.fn((_record: DeviceSkillRecord): null => null);
    const view = renderList(actionOf);
    scroller = view.scroller;
    const before = new Set(drawnNames());
    actionOf.mockClear();
    await scrollTo(view.scroller, 6 * (rowHeight + 12));
    await waitFor(() => expect(drawnNames().some((name) => !before.has(name))).toBe(true));
    const asked = actionOf.mock.calls.map(([record]) => record.skill.name);
    expect(asked.length).toBeGreaterThan(0);
    expect(asked.filter((name) => before.has(name))).toEqual([]);
  });

  it('keeps the card holding keyboard focus while it is scrolled away, until focus leaves it', async () => {
    const view = renderList();
    scroller = view.scroller;
    const open = screen.getByRole('button', { name: 'View details: skill-001' });
    act(() => open.focus());
    await scrollTo(view.scroller, 1_000_000);
    await waitFor(() => expect(drawnNames()).toContain('skill-119'));
    expect(document.activeElement).toBe(open);
    expect(open.isConnected).toBe(true);
    act(() => open.blur());
    await scrollTo(view.scroller, 999_999);
    await waitFor(() => expect(drawnNames()).not.toContain('skill-001'));
  });
});
