// Review polling under fake timers: the waits between polls (clamped to 3..15 s, 5 s without a
// hint), failures that keep the wait, the attempt limit and cancelling. Answers come from the
// stand-in, shaped by queued faults.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { newSignedInUser, standinControl, standinUrl } from '../../test-fixtures/cloud/standin';
import type { SignedInUser } from '../../test-fixtures/cloud/standin';
import { replaceApiBaseUrlPoolForTests } from './apiClient';
import { pollReviewStatus, reviewWaitSeconds } from './pollReviewStatus';
import { applySession } from './session';
import { getVersionReview } from './skillEndpoints';

vi.mock('./skillEndpoints', async (original) => {
  const real = await original<typeof import('./skillEndpoints')>();
  return { ...real, getVersionReview: vi.fn(real.getVersionReview) };
});
const asked = vi.mocked(getVersionReview);

let user: SignedInUser;
const reviewPath = '/v1/workspaces/ws/skills/sk/versions/v1/review';
const answer = (body: unknown, status = 200) => standinControl().fault({ path: reviewPath, bearer: user.session.accessToken, status, body });

// Moves fake time on, then lets the answer of every poll that started meanwhile arrive.
async function advance(ms: number): Promise<number> {
  const before = asked.mock.results.length;
  await vi.advanceTimersByTimeAsync(ms);
  for (const result of asked.mock.results.slice(before)) await (result.value as Promise<unknown>).catch(() => undefined);
  await vi.advanceTimersByTimeAsync(0);
  return asked.mock.calls.length;
}

function start(extra: { retryAfterSeconds?: number; maxAttempts?: number } = {}) {
  const events: string[] = [];
  const cancel = pollReviewStatus({
    workspaceId: 'ws',
    skillId: 'sk',
    versionId: 'v1',
    ...extra,
    onApproved: () => events.push('approved'),
    onRejected: (labels) => events.push(`rejected ${JSON.stringify(labels)}`),
    onExhausted: () => events.push('exhausted'),
  });
  return { events, cancel };
}

beforeAll(() => {
  replaceApiBaseUrlPoolForTests([standinUrl()]);
});

beforeEach(async () => {
  user = await newSignedInUser('reviewer');
  applySession({ ...user.session });
  asked.mockClear();
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
});

afterEach(() => {
  vi.useRealTimers();
});

describe('reviewWaitSeconds', () => {
  it.each([
    [60, 15],
    [1, 3],
    [7, 7],
    [undefined, 5],
    [null, 5],
    ['10', 5],
  ])('%j waits %j s', (hint, seconds) => {
    expect(reviewWaitSeconds(hint)).toBe(seconds);
  });
});

describe('pollReviewStatus', () => {
  it('waits by the clamped hints, keeps the wait after a failure and reports the labels of a refusal', async () => {
    await answer({ status: 'pending', retryAfterSeconds: 1 });
    await answer({ message: 'busy' }, 503);
    await answer({ status: 'in_review' });
    await answer({ status: 'rejected', labels: ['political_x'] });
    const { events } = start({ retryAfterSeconds: 60 });
    expect(await advance(14999)).toBe(0);
    expect(await advance(1)).toBe(1);
    expect(await advance(2999)).toBe(1);
    expect(await advance(1)).toBe(2);
    // The failed poll kept the 3 s wait.
    expect(await advance(3000)).toBe(3);
    // An unknown status is still pending, and without a hint the wait is 5 s.
    expect(await advance(4999)).toBe(3);
    expect(await advance(1)).toBe(4);
    expect(events).toEqual(['rejected ["political_x"]']);
    expect(await advance(60000)).toBe(4);
  });

  it('waits 5 s first without a hint, and reports an approval, or a refusal without labels as an empty list', async () => {
    await answer({ status: 'approved' });
    const approved = start();
    expect(await advance(4999)).toBe(0);
    expect(await advance(1)).toBe(1);
    expect(approved.events).toEqual(['approved']);
    await answer({ status: 'rejected' });
    const rejected = start();
    await advance(5000);
    expect(rejected.events).toEqual(['rejected []']);
  });

  it('ends after the attempt limit with the exhaustion callback', async () => {
    await standinControl().fault({ path: reviewPath, bearer: user.session.accessToken, status: 200, body: { status: 'pending', retryAfterSeconds: 3 }, times: 3 });
    const { events } = start({ maxAttempts: 3 });
    await advance(5000);
    await advance(3000);
    expect(events).toEqual([]);
    expect(await advance(3000)).toBe(3);
    expect(events).toEqual(['exhausted']);
    expect(await advance(60000)).toBe(3);
  });

  it('asks forty times by default, failures included', async () => {
    await standinControl().fault({ path: reviewPath, bearer: user.session.accessToken, status: 500, times: 40 });
    const { events } = start();
    for (let attempt = 1; attempt <= 40; attempt += 1) expect(await advance(5000)).toBe(attempt);
    expect(events).toEqual(['exhausted']);
    expect(await advance(60000)).toBe(40);
  });

  it('stops quietly when cancelled during a wait or while an answer is on its way', async () => {
    const waiting = start();
    await advance(3000);
    waiting.cancel();
    expect(await advance(60000)).toBe(0);
    expect(waiting.events).toEqual([]);
    await answer({ status: 'approved' });
    const answering = start();
    await vi.advanceTimersByTimeAsync(5000);
    expect(asked).toHaveBeenCalledTimes(1);
    answering.cancel();
    await advance(0);
    await (asked.mock.results[0]?.value as Promise<unknown>);
    await vi.advanceTimersByTimeAsync(0);
    expect(answering.events).toEqual([]);
  });
});
