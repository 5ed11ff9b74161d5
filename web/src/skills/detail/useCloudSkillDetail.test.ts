// Opening cloud details: no space, no load; the newest opening wins; a failure clears and reports.
import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';

vi.mock('../../cloud/cloudSkillDetail', () => ({ loadCloudSkillDetail: vi.fn() }));

import { loadCloudSkillDetail } from '../../cloud/cloudSkillDetail';
import type { CloudSkillDetail } from '../../cloud/cloudSkillDetail';
import type { CatalogEntry } from '../../cloud/records';
import { useCloudSkillDetail } from './useCloudSkillDetail';

const entry = (id: string) => ({ skill: { id } }) as unknown as CatalogEntry;
const detailOf = (id: string) => ({ skill: { id, icon: null } }) as unknown as CloudSkillDetail;

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (failure: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe('useCloudSkillDetail', () => {
  it('loads nothing without a space, and shows only the newest of two openings', async () => {
    const onError = vi.fn();
    const { result } = renderHook(() => useCloudSkillDetail(onError));
    await act(() => result.current.open(entry('a'), null));
    expect(loadCloudSkillDetail).not.toHaveBeenCalled();
    const first = deferred<CloudSkillDetail>();
    const second = deferred<CloudSkillDetail>();
    vi.mocked(loadCloudSkillDetail).mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    let a!: Promise<void>;
    let b!: Promise<void>;
    act(() => {
      a = result.current.open(entry('a'), 'w');
      b = result.current.open(entry('b'), 'w');
    });
    expect(result.current.loading).toBe(true);
    await act(async () => {
      second.resolve(detailOf('b'));
      await b;
      first.reject(new Error('late'));
      await a;
    });
    expect(result.current.detail?.skill.id).toBe('b');
    expect(result.current.loading).toBe(false);
    expect(onError).not.toHaveBeenCalled();
    act(() => result.current.updateIcon('Icon 02'));
    expect(result.current.detail?.skill.icon).toBe('Icon 02');
  });

  it('clears the detail and reports a failure; closing voids a load in flight', async () => {
    const onError = vi.fn();
    const { result } = renderHook(() => useCloudSkillDetail(onError));
    vi.mocked(loadCloudSkillDetail).mockResolvedValueOnce(detailOf('a')).mockRejectedValueOnce(new Error('该技能暂无可用版本'));
    await act(() => result.current.open(entry('a'), 'w'));
    await act(() => result.current.open(entry('b'), 'w'));
    expect(result.current.detail).toBeNull();
    expect(onError).toHaveBeenCalledWith(new Error('该技能暂无可用版本'));
    const pending = deferred<CloudSkillDetail>();
    vi.mocked(loadCloudSkillDetail).mockReturnValueOnce(pending.promise);
    let load!: Promise<void>;
    act(() => {
      load = result.current.open(entry('c'), 'w');
    });
    act(() => result.current.close());
    await act(async () => {
      pending.resolve(detailOf('c'));
      await load;
    });
    expect(result.current.detail).toBeNull();
    expect(result.current.loading).toBe(false);
  });
});
