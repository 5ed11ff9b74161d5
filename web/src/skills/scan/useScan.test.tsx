// The interface-wide scan: a loud scan keeps its loading toast and the busy state for as long as
// the scan runs and then reports what it found; a second caller shares the running scan.
import { act, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../host/scanCommands', () => ({
  scanAgents: vi.fn(),
  saveSkillScanState: vi.fn(async () => undefined),
  getSkillScanState: vi.fn(async () => ({ firstSeen: {}, lastScannedPaths: [] })),
}));
vi.mock('../../host/libraryCommands', () => ({ listLibrarySkills: vi.fn(async () => []) }));

import { renderInEnglish } from '../../../test-fixtures/skills/renderInEnglish';
import type { ScanResult } from '../../host/records/scanRecords';
import { scanAgents } from '../../host/scanCommands';
import { useLibraryStore } from '../../stores/useLibraryStore';
import { resetScanForTests, useScan } from './useScan';

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => {
    resolve = r;
  });
  return { promise, resolve };
}

const found = (paths: string[]): ScanResult =>
  ({
    agents: [],
    issues: [],
    skills: paths.map((path) => ({
      path, slug: path, name: path, icon: null, agentToolType: 'claude_code', contentHash: 'c', directoryHash: 'd',
      version: null, description: null, source: 'global', projectRoot: null,
    })),
  }) as unknown as ScanResult;

let api: ReturnType<typeof useScan>;
function Probe() {
  api = useScan();
  return <span data-testid="scanning">{String(api.scanning)}</span>;
}

beforeEach(() => {
  resetScanForTests();
  useLibraryStore.setState({ scannedSkills: [], scanIssues: [] });
});
afterEach(() => vi.mocked(scanAgents).mockReset());

describe('useScan', () => {
  it('shows the loading toast and the busy state while a loud scan runs, then what it found', async () => {
    const answer = deferred<ScanResult>();
    vi.mocked(scanAgents).mockReturnValueOnce(answer.promise);
    renderInEnglish(<Probe />);
    let scan!: Promise<ScanResult>;
    act(() => {
      scan = api.runScan({ afterCurrent: true });
    });
    expect(await screen.findByText('Scanning global Skills…')).toBeTruthy();
    expect(screen.getByTestId('scanning').textContent).toBe('true');

    await act(async () => {
      answer.resolve(found(['/h/.claude/skills/a', '/h/.claude/skills/b']));
      await scan;
    });
    expect(screen.queryByText('Scanning global Skills…')).toBeNull();
    expect(screen.getByText('Global scan complete, 2 new Skills found.')).toBeTruthy();
    expect(screen.getByTestId('scanning').textContent).toBe('false');
  });

  it('lets a caller without afterCurrent share the running scan and starts none', async () => {
    const answer = deferred<ScanResult>();
    vi.mocked(scanAgents).mockReturnValueOnce(answer.promise);
    renderInEnglish(<Probe />);
    let first!: Promise<ScanResult>;
    let second!: Promise<ScanResult>;
    act(() => {
      first = api.runScan({ silent: true });
    });
    await waitFor(() => expect(scanAgents).toHaveBeenCalledTimes(1));
    act(() => {
      second = api.runScan({});
    });
    const result = found(['/h/.claude/skills/a']);
    await act(async () => {
      answer.resolve(result);
      await Promise.all([first, second]);
    });
    expect(await second).toBe(result);
    expect(scanAgents).toHaveBeenCalledTimes(1);
    expect(screen.queryByText('Scanning global Skills…')).toBeNull();
  });
});
