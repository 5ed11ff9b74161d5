// The similar-skill question of a claim: what it says about the candidate, its three answers, and
// that nothing closes or answers it while a look at the candidate loads.
import { fireEvent, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';

vi.mock('../../cloud/contentEndpoints', () => ({ downloadBlob: vi.fn() }));

import { renderInEnglish } from '../../../test-fixtures/skills/renderInEnglish';
import type { SimilarReason } from '../../cloud/findSimilarCloudSkill';
import type { CatalogEntry } from '../../cloud/records';
import { SimilarSkillDialog } from './SimilarSkillDialog';

function candidate(name: string, description: string | null, reason: SimilarReason) {
  const catalogItem = {
    skill: { id: 'C1', workspaceId: 'P', name, description, icon: null, tags: [] },
    latestVersion: null,
    installations: [],
  } as unknown as CatalogEntry;
  return { localSkillName: 'notes', candidate: { catalogItem, reason } };
}

function open(conflict: ReturnType<typeof candidate> | null, busy = false) {
  const handlers = { onClose: vi.fn(), onView: vi.fn(), onOverwrite: vi.fn(), onCreateNew: vi.fn() };
  renderInEnglish(<SimilarSkillDialog conflict={conflict} busy={busy} {...handlers} />);
  return handlers;
}

describe('SimilarSkillDialog', () => {
  it.each([
    ['exact_content', 'Team Notes', 'Shared notes.', 'The Skill content is identical', 'Shared notes.', 'T'],
    ['same_slug', '𝒩otes', null, 'The Skill identifiers match', 'No description is available for this Skill.', '𝒩'],
    ['same_name', '', '', 'The Skill names match', 'No description is available for this Skill.', 'S'],
  ] as const)('for %s names the candidate, its description and the reason', (reason, name, description, reasonText, shown, initial) => {
    open(candidate(name, description, reason));
    expect(screen.getByRole('dialog', { name: 'Similar Skill found' })).toBeTruthy();
    expect(screen.getByText(`The local Skill "notes" may be the same as "${name}" in Personal Space. Choose how to continue.`)).toBeTruthy();
    expect(screen.getByText(reasonText)).toBeTruthy();
    expect(screen.getByText(shown)).toBeTruthy();
    expect(document.querySelector('.similar-skill-dialog__icon')?.textContent).toBe(initial);
  });

  it('answers with each button, and Escape closes it', () => {
    const handlers = open(candidate('Team Notes', null, 'same_name'));
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    expect(handlers.onClose).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'View similar Skill' }));
    fireEvent.click(screen.getByRole('button', { name: 'Overwrite existing Skill' }));
    fireEvent.click(screen.getByRole('button', { name: 'Create new Skill' }));
    expect([handlers.onView, handlers.onOverwrite, handlers.onCreateNew].map((h) => h.mock.calls.length)).toEqual([1, 1, 1]);
  });

  it('while busy, neither Escape nor the buttons do anything', () => {
    const handlers = open(candidate('Team Notes', null, 'same_name'), true);
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    for (const name of ['View similar Skill', 'Overwrite existing Skill', 'Create new Skill']) {
      const button = screen.getByRole('button', { name }) as HTMLButtonElement;
      expect(button.disabled).toBe(true);
    }
    expect(handlers.onClose).not.toHaveBeenCalled();
  });

  it('renders nothing without a conflict', () => {
    open(null);
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
