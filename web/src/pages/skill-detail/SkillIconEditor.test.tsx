// The icon editor when the templates cannot be had: it says so beside the upload tile and offers
// another try, which shows the templates once they arrive.
import { fireEvent, screen, within } from '@testing-library/react';
import { beforeAll, describe, expect, it, vi } from 'vitest';

import { renderInEnglish } from '../../../test-fixtures/skills/renderInEnglish';

const listSkillIconTemplates = vi.fn();
vi.mock('../../host/iconCommands', () => ({
  listSkillIconTemplates: () => listSkillIconTemplates(),
  getSkillIconTemplateBytes: async () => new Uint8Array([1, 2, 3]),
  saveStagedSkillIcon: vi.fn(),
}));

const { SkillIconEditor } = await import('./SkillIconEditor');

beforeAll(() => {
  URL.createObjectURL ??= () => 'blob:template';
});

describe('SkillIconEditor', () => {
  it('shows a failed template load with Retry, and the templates after a successful retry', async () => {
    listSkillIconTemplates.mockRejectedValueOnce('下载系统资源失败: could not resolve host');
    const anchorRef = { current: document.body.appendChild(document.createElement('button')) };
    renderInEnglish(
      <SkillIconEditor currentIcon={null} anchorRef={anchorRef} onClose={vi.fn()} onSaved={vi.fn()} onSelectionChange={vi.fn()} />,
    );
    const editor = screen.getByRole('dialog', { name: 'Change icon' });
    const alert = await within(editor).findByRole('alert');
    expect(alert.textContent).toContain('Could not connect to the cloud service');
    expect(within(editor).queryByRole('button', { name: 'Icon 01' })).toBeNull();

    listSkillIconTemplates.mockResolvedValueOnce([{ key: 'Icon 01', blobRef: `blob:${'a'.repeat(64)}` }]);
    fireEvent.click(within(alert).getByRole('button', { name: 'Retry' }));
    await within(editor).findByRole('button', { name: 'Icon 01' });
    expect(within(editor).queryByRole('alert')).toBeNull();
    expect(listSkillIconTemplates).toHaveBeenCalledTimes(2);
  });
});
