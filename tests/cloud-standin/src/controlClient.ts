// A small client of the control API for tests written in TypeScript.
export interface SeedResult {
  users: Array<{ id: string; personalWorkspaceId: string }>;
  workspaces: Array<{ id: string }>;
  blobs: string[];
  skills: Array<Record<string, unknown> & { id: string; versions: Array<Record<string, unknown> & { id: string }> }>;
  systemAssets: Array<{ id: string; type: string; key: string; blobRef: string }>;
  conflicts: Array<{ id: string }>;
}

export interface LoggedRequest {
  seq: number;
  method: string;
  path: string;
  query: string;
  headers: Record<string, string | undefined>;
  body: unknown;
  bodySize: number;
  bodySha256: string | null;
}

export interface AuthSessionAnswer {
  accessToken: string;
  refreshToken: string;
  expiresAt: string;
  user: { id: string; username: string; email: string | null; phone: string | null; githubLogin: string | null; avatarUrl: string | null };
}

export class StandinControl {
  constructor(readonly url: string) {}

  private async call<T>(method: string, path: string, body?: unknown): Promise<T> {
    const response = await fetch(`${this.url}/__control/${path}`, {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await response.text();
    if (!response.ok) throw new Error(`control ${method} ${path}: ${response.status} ${text}`);
    return (text === '' ? undefined : JSON.parse(text)) as T;
  }

  reset = () => this.call<void>('POST', 'reset');
  seed = (body: Record<string, unknown>) => this.call<SeedResult>('POST', 'seed', body);
  session = (userId: string, accessTtlSeconds?: number) =>
    this.call<AuthSessionAnswer>('POST', 'sessions', { userId, accessTtlSeconds });
  expireAccessTokens = (accessToken?: string) =>
    this.call<void>('POST', 'access-tokens/expire', accessToken === undefined ? undefined : { accessToken });
  settings = (body: Record<string, unknown>) => this.call<void>('PUT', 'settings', body);
  reviewOutcome = (body: Record<string, unknown>) => this.call<void>('POST', 'review-outcomes', body);
  settleReview = (versionId: string, body: Record<string, unknown>) =>
    this.call<void>('POST', `reviews/${versionId}`, body);
  authorizeGithub = (userCode: string, userId: string) =>
    this.call<void>('POST', 'github/authorize', { userCode, userId });
  fault = (body: Record<string, unknown>) => this.call<void>('POST', 'faults', body);
  deleteWorkspace = (workspaceId: string) => this.call<void>('DELETE', `workspaces/${workspaceId}`);
  clearFaults = () => this.call<void>('DELETE', 'faults');
  requests = () => this.call<LoggedRequest[]>('GET', 'requests');
  clearRequests = () => this.call<void>('DELETE', 'requests');
  state = () => this.call<Record<string, unknown[]>>('GET', 'state');
}
