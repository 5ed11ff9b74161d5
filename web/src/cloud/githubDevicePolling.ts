// Polls a running GitHub device flow: first one interval after it began, then at the interval
// the answers ask for (never below 1 s), until it completes, expires or fails. Polls never
// overlap: the next is scheduled once the previous one has been handled.
import { pollGithubDevice } from './authEndpoints';
import type { AuthSession, GithubDeviceStart } from './records';

export interface GithubPollHandlers {
  onComplete: (session: AuthSession) => Promise<void>;
  onExpired: () => void;
  onFailed: (error: unknown) => void;
}

const seconds = (value: unknown, fallback: number) =>
  Math.max(1, typeof value === 'number' && Number.isFinite(value) ? value : fallback);

// Returns the function that ends the flow: the scheduled poll is cancelled; one already in
// flight is not, and still signs the user in when it completes.
export function pollGithubDeviceFlow(flow: GithubDeviceStart, startedAt: number, handlers: GithubPollHandlers): () => void {
  let ended = false;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const deadline = startedAt + flow.expiresIn * 1000;
  const end = () => {
    ended = true;
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  const schedule = (interval: number) => {
    timer = setTimeout(() => void poll(interval), interval * 1000);
  };
  const poll = async (interval: number) => {
    timer = null;
    if (ended) return;
    if (Date.now() >= deadline) {
      end();
      handlers.onExpired();
      return;
    }
    try {
      const answer = await pollGithubDevice(flow.deviceCode);
      if (answer.status === 'complete' && answer.session !== undefined) {
        await handlers.onComplete(answer.session);
        end();
        return;
      }
      if (!ended) schedule(seconds(answer.retryAfterSeconds, interval));
    } catch (error) {
      if (ended) return;
      end();
      handlers.onFailed(error);
    }
  };
  schedule(seconds(flow.interval, 1));
  return end;
}
