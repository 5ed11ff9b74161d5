import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { InstallTargetChips } from './InstallTargetChips';
import type { InstallTarget } from './InstallTargetChips';

const targets: InstallTarget[] = Array.from({ length: 10 }, (_, index) => ({
  key: `project:/work/p${index}`,
  kind: 'project',
  name: `p${index}`,
  deploymentIds: [`d${index}`],
}));

const labels = {
  installed: 'Installed',
  more: 'Show remaining installed targets',
  add: 'Install to more tools and projects',
  remove: (name: string) => `Remove deployment to ${name}`,
};

// Layout stand-in: the row is `rowWidth` wide, the label 50, each chip 60, the buttons 28.
let rowWidth = 300;
const widths: Record<string, number> = { label: 50, chip: 60, more: 28, add: 28 };

beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    const part = this.dataset.chipPart;
    const width = this.classList.contains('install-target-chips__row') ? rowWidth : (widths[part ?? ''] ?? 0);
    return { width, height: 28, top: 100, bottom: 128, left: 10, right: 10 + width, x: 10, y: 100, toJSON: () => ({}) };
  });
});

afterEach(() => {
  rowWidth = 300;
});

function renderChips(overrides: Partial<Parameters<typeof InstallTargetChips>[0]> = {}) {
  const props = {
    targets,
    folderIconUrl: 'data:image/svg+xml,folder',
    labels,
    removingKey: null,
    onRemoveTarget: vi.fn(),
    onAdd: vi.fn(),
    ...overrides,
  };
  const result = render(
    <div>
      <InstallTargetChips {...props} />
    </div>,
  );
  return { ...result, props };
}

function visibleChipNames(): string[] {
  const row = document.querySelector('.install-target-chips__row') as HTMLElement;
  return Array.from(row.querySelectorAll('.install-target-chip__name')).map((n) => n.textContent ?? '');
}

describe('InstallTargetChips', () => {
  it('shows the chips that fit, the more button and the add button in a narrow row', () => {
    renderChips();
    expect(visibleChipNames()).toEqual(['p0', 'p1']);
    expect(screen.getByRole('button', { name: labels.more })).toHaveProperty('ariaExpanded', 'false');
    expect(screen.getByRole('button', { name: labels.add })).toBeTruthy();
  });

  it('shows more chips when the row widens, without remounting', () => {
    const { rerender, props } = renderChips();
    rowWidth = 600;
    rerender(
      <div>
        <InstallTargetChips {...props} />
      </div>,
    );
    expect(visibleChipNames()).toHaveLength(6);
    rowWidth = 2000;
    rerender(
      <div>
        <InstallTargetChips {...props} />
      </div>,
    );
    expect(visibleChipNames()).toHaveLength(10);
    expect(screen.queryByRole('button', { name: labels.more })).toBeNull();
  });

  it('lists the hidden targets in the overflow popover, which closes on Escape and returns focus', () => {
    const onRemoveTarget = vi.fn();
    renderChips({ onRemoveTarget, removingKey: 'project:/work/p5' });
    const more = screen.getByRole('button', { name: labels.more });
    fireEvent.click(more);
    expect(more).toHaveProperty('ariaExpanded', 'true');
    const list = screen.getByRole('list');
    expect(within(list).getAllByRole('listitem').map((row) => row.textContent)).toEqual(
      ['p2', 'p3', 'p4', 'p5', 'p6', 'p7', 'p8', 'p9'],
    );
    expect(within(list).getByRole('button', { name: labels.remove('p5') })).toHaveProperty('disabled', true);
    fireEvent.click(within(list).getByRole('button', { name: labels.remove('p3') }));
    expect(onRemoveTarget).toHaveBeenCalledWith(targets[3]);
    act(() => {
      fireEvent.keyDown(window, { key: 'Escape' });
    });
    expect(screen.queryByRole('list')).toBeNull();
    expect(document.activeElement).toBe(more);
  });

  it('closes the overflow popover on a press outside', () => {
    renderChips();
    fireEvent.click(screen.getByRole('button', { name: labels.more }));
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('list')).toBeNull();
  });

  it('disables the remove button of the target being removed and keeps clicks inside the row', () => {
    const outer = vi.fn();
    const onAdd = vi.fn();
    rowWidth = 2000;
    render(
      <div onClick={outer}>
        <InstallTargetChips
          targets={targets.slice(0, 2)}
          folderIconUrl="x"
          labels={labels}
          removingKey="project:/work/p1"
          onRemoveTarget={vi.fn()}
          onAdd={onAdd}
        />
      </div>,
    );
    expect(screen.getByRole('button', { name: labels.remove('p1') })).toHaveProperty('disabled', true);
    expect(screen.getByRole('button', { name: labels.remove('p0') })).toHaveProperty('disabled', false);
    fireEvent.click(screen.getByRole('button', { name: labels.add }));
    expect(onAdd).toHaveBeenCalledTimes(1);
    expect(outer).not.toHaveBeenCalled();
  });

  it('draws an agent tool by its picture, or by its first letter when it has none', () => {
    rowWidth = 2000;
    render(
      <InstallTargetChips
        targets={[
          { key: 'agent:codex', kind: 'agent', toolType: 'codex', name: 'Codex', deploymentIds: [] },
          { key: 'agent:qwen-code', kind: 'agent', toolType: 'qwen-code', name: 'Qwen Code', deploymentIds: [] },
        ]}
        folderIconUrl="x"
        labels={labels}
        removingKey={null}
        onRemoveTarget={vi.fn()}
        onAdd={vi.fn()}
        showInstalledLabel={false}
      />,
    );
    const row = document.querySelector('.install-target-chips__row') as HTMLElement;
    expect(row.querySelector('img')?.getAttribute('src')).toBe('/agents/codex.png');
    expect(row.querySelector('.install-target-chip__icon--fallback')?.textContent).toBe('Q');
    expect(row.querySelector('.install-target-chips__label')).toBeNull();
  });
});
