// Types of launch.mjs for TypeScript callers.
export interface LaunchedStandin {
  url: string;
  // The PEM certificate file to trust, when started with `https`.
  certificate: string | null;
  stop(): Promise<void>;
}

export function launchStandin(options?: { https?: boolean; appOrigins?: string[] }): Promise<LaunchedStandin>;
