// The ingest and metadata dialog: versions as opened and typed, name and version errors after
// leaving the field, reasons for a disabled confirm, "apply to all", the change note, and the
// icon field's popover.
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../host/iconCommands', () => ({
  listSkillIconTemplates: vi.fn(async () => [
    { key: 'Icon 01', blobRef: `blob:${'1'.repeat(64)}` },
    { key: 'Icon 02', blobRef: `blob:${'2'.repeat(64)}` },
  ]),
  getSkillIconTemplateBytes: vi.fn(async () => new Uint8Array([1])),
  saveStagedSkillIcon: vi.fn(async () => `local:${'c'.repeat(64)}`),
  readStagedSkillIcon: vi.fn(async () => new Uint8Array([3])),
}));
vi.mock('../../skills/processImage', async (original) => {
  const real = await original<typeof import('../../skills/processImage')>();
  return { ...real, processSkillIconImage: vi.fn(real.processSkillIconImage) };
});

import { renderInEnglish } from '../../../test-fixtures/skills/renderInEnglish';
import { enUS as en } from '../../i18n/dictionaries/en-US';
import { ingestRowFromScannedSkill } from '../../cloud/ingestRow';
import type { IngestRow } from '../../cloud/ingestRow';
import { saveStagedSkillIcon } from '../../host/iconCommands';
import { processSkillIconImage } from '../../skills/processImage';
import { ingestRowFromLibrarySkill } from './ingestRows';
import { SkillIngestDialog } from './SkillIngestDialog';
import type { IngestMode } from './SkillIngestDialog';

const libraryRow = (id: string, title: string, version: string | null, overrides: Partial<Parameters<typeof ingestRowFromLibrarySkill>[0]> = {}) =>
  ingestRowFromLibrarySkill({ id, title, description: 'About', version, icon: null, iconBlobRef: null, iconSource: null, tags: [], ...overrides });

function open(rows: IngestRow[], mode: IngestMode = 'edit') {
  const onConfirm = vi.fn();
  const onClose = vi.fn();
  const view = renderInEnglish(<SkillIngestDialog open mode={mode} rows={rows} busy={false} onClose={onClose} onConfirm={onConfirm} />);
  const confirmButton = () => screen.getByRole('button', { name: mode === 'edit' ? 'Save' : mode === 'submit' ? 'Submit' : 'Upload Now' }) as HTMLButtonElement;
  return { onConfirm, onClose, confirmButton, view };
}

const fields = (label: string) => screen.getAllByLabelText(new RegExp(`^${label}`)) as HTMLInputElement[];

beforeEach(() => {
  vi.mocked(saveStagedSkillIcon).mockClear();
});

describe('SkillIngestDialog', () => {
  it.each([
    ['2.0', '1.0.0'],
    ['v1.2.3', '1.2.3'],
    [null, '1.0.0'],
  ])('opens the version %j as %j', (version, shown) => {
    open([libraryRow('a', 'A', version)]);
    expect(fields('Version')[0]?.value).toBe(shown);
  });

  it('refuses "1.2" once the version field was left, with the reason and the confirm button off', () => {
    const { confirmButton } = open([libraryRow('a', 'A', '1.0.0')]);
    const version = fields('Version')[0] as HTMLInputElement;
    fireEvent.change(version, { target: { value: '1.2' } });
    expect(confirmButton().disabled).toBe(true);
    expect(screen.queryByText('Invalid semver format (e.g. 1.0.0)')).toBeNull();
    fireEvent.blur(version);
    expect(screen.getByText('Invalid semver format (e.g. 1.0.0)').id).toBe(version.getAttribute('aria-describedby'));
    fireEvent.change(version, { target: { value: ' V1.2.3' } });
    expect(confirmButton().disabled).toBe(false);
  });

  it('refuses an empty name after the field was left', () => {
    const { confirmButton } = open([libraryRow('a', 'A', '1.0.0')]);
    const name = fields('Icon / display name')[0] as HTMLInputElement;
    fireEvent.change(name, { target: { value: '   ' } });
    expect(confirmButton().disabled).toBe(true);
    fireEvent.blur(name);
    expect(screen.getByText('Display name is required')).toBeTruthy();
  });

  it('says why the confirm button is off for a long description and for invalid tags', () => {
    const { confirmButton } = open([libraryRow('a', 'A', '1.0.0', { description: 'd'.repeat(2001), tags: ['web-scraping'] })]);
    expect(confirmButton().disabled).toBe(true);
    expect(screen.getByText('Description is too long')).toBeTruthy();
    expect([...document.querySelectorAll('.ui-field__error')].map((e) => e.textContent)).toEqual(['Description is too long', en['deviceSkills.ingestTagsInvalid']]);
  });

  it('applies the first row to all rows and keeps their names', () => {
    const rows = [libraryRow('a', 'A', '3.1.4', { tags: ['ai-agent', 'tool-calling'] }), libraryRow('b', 'B', null), libraryRow('c', 'C', '0.0.1')];
    const { onConfirm, confirmButton } = open(rows);
    expect(screen.getAllByRole('button', { name: 'Apply to all' })).toHaveLength(1);
    fireEvent.click(screen.getByRole('button', { name: 'Apply to all' }));
    fireEvent.click(confirmButton());
    const [confirmed, note] = onConfirm.mock.calls[0] as [IngestRow[], string | null];
    expect(confirmed.map((row) => [row.values.displayName, row.values.version, row.values.tags])).toEqual([
      ['A', '3.1.4', ['ai-agent', 'tool-calling']],
      ['B', '3.1.4', ['ai-agent', 'tool-calling']],
      ['C', '3.1.4', ['ai-agent', 'tool-calling']],
    ]);
    expect(note).toBeNull();
    expect(screen.queryByLabelText('Change notes')).toBeNull();
  });

  it('returns the trimmed change note of an upload, or null for a blank one, and resets when reopened', () => {
    const rows = [ingestRowFromScannedSkill({ id: 's', name: 'S', description: null, version: '2.0' })];
    const { onConfirm, confirmButton, view } = open(rows, 'claim');
    fireEvent.change(screen.getByLabelText('Change notes'), { target: { value: '  fixed things  ' } });
    fireEvent.click(confirmButton());
    expect(onConfirm.mock.calls[0]?.[1]).toBe('fixed things');
    view.rerender(<SkillIngestDialog open={false} mode="claim" rows={rows} busy={false} onClose={vi.fn()} onConfirm={onConfirm} />);
    view.rerender(<SkillIngestDialog open mode="claim" rows={rows} busy={false} onClose={vi.fn()} onConfirm={onConfirm} />);
    expect((screen.getByLabelText('Change notes') as HTMLTextAreaElement).value).toBe('');
    fireEvent.click(confirmButton());
    expect(onConfirm.mock.calls[1]?.[1]).toBeNull();
  });

  it('keeps cancel and Escape from closing while busy', async () => {
    const onClose = vi.fn();
    renderInEnglish(<SkillIngestDialog open mode="edit" rows={[libraryRow('a', 'A', null)]} busy onClose={onClose} onConfirm={vi.fn()} />);
    expect((screen.getByRole('button', { name: 'Cancel' }) as HTMLButtonElement).disabled).toBe(true);
    await userEvent.keyboard('{Escape}');
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe('icon field', () => {
  async function openPopover() {
    const user = userEvent.setup();
    const result = open([libraryRow('a', 'Alpha', '1.0.0')]);
    const trigger = screen.getByRole('button', { name: 'Icon' });
    expect(trigger.textContent).toContain('A');
    await user.click(trigger);
    const popover = await screen.findByRole('dialog', { name: 'Change icon' });
    await within(popover).findByRole('button', { name: 'Icon 02' });
    return { user, trigger, popover, ...result };
  }

  const pick = (popover: HTMLElement, file: File) =>
    act(async () => fireEvent.change(popover.querySelector('input[type="file"]') as HTMLInputElement, { target: { files: [file] } }));

  it('closes on Escape without closing the dialog, and gives focus back', async () => {
    const { user, trigger, onClose } = await openPopover();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: 'Change icon' })).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(trigger);
  });

  it('takes a template, and returns it with the row', async () => {
    const { user, popover, onConfirm, confirmButton } = await openPopover();
    await user.click(within(popover).getByRole('button', { name: 'Icon 02' }));
    expect(screen.queryByRole('dialog', { name: 'Change icon' })).toBeNull();
    fireEvent.click(confirmButton());
    const [rows] = onConfirm.mock.calls[0] as [IngestRow[]];
    expect(rows[0]).toMatchObject({ iconTouched: true, values: { icon: 'Icon 02', iconBlobRef: `blob:${'2'.repeat(64)}` } });
  });

  it.each([
    ['a GIF', 'image/gif', 10, 'Only PNG, JPG, and WebP images are supported'],
    ['a 2 MiB PNG', 'image/png', 2 * 1048576, 'The original image must be 1MB or smaller'],
  ])('refuses %s with its text and stores nothing', async (_name, type, size, text) => {
    const { popover } = await openPopover();
    await pick(popover, new File([new Uint8Array(size)], 'picked', { type }));
    expect(await screen.findByText(text)).toBeTruthy();
    expect(saveStagedSkillIcon).not.toHaveBeenCalled();
  });

  it('stages an uploaded picture and uses its local reference', async () => {
    vi.mocked(processSkillIconImage).mockResolvedValueOnce({ bytes: new Uint8Array([7]), mimeType: 'image/webp', width: 512, height: 256 });
    const { popover, onConfirm, confirmButton } = await openPopover();
    await pick(popover, new File([new Uint8Array(10)], 'p.png', { type: 'image/png' }));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Change icon' })).toBeNull());
    expect(saveStagedSkillIcon).toHaveBeenCalledWith(new Uint8Array([7]));
    fireEvent.click(confirmButton());
    const [rows] = onConfirm.mock.calls[0] as [IngestRow[]];
    expect(rows[0]?.values).toMatchObject({ icon: `local:${'c'.repeat(64)}`, iconBlobRef: `local:${'c'.repeat(64)}` });
  });
});
