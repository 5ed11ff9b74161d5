// Questions the user asked not to see again, kept in local storage.
export type PromptId = 'ingest-before-deploy-agent' | 'ingest-before-deploy-project';

export const suppressedPromptsKey = 'velmor-suppressed-prompts';

export function readSuppressedPrompts(): string[] {
  if (typeof window === 'undefined') return [];
  try {
    const value: unknown = JSON.parse(window.localStorage.getItem(suppressedPromptsKey) ?? 'null');
    return Array.isArray(value) ? value.filter((id): id is string => typeof id === 'string') : [];
  } catch {
    return [];
  }
}

export const isPromptSuppressed = (id: string) => readSuppressedPrompts().includes(id);

export function suppressPrompt(id: string): void {
  const ids = readSuppressedPrompts();
  if (ids.includes(id)) return;
  try {
    window.localStorage.setItem(suppressedPromptsKey, JSON.stringify([...ids, id]));
  } catch {
    // storage full or unavailable: the question comes back next time
  }
}
