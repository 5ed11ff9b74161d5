// Display names and built-in pictures of the agent tools, by tool type.

interface AgentToolDisplay {
  name: string;
  picture: string | null;
}

const agentTools: Readonly<Record<string, AgentToolDisplay>> = {
  'claude-code': { name: 'Claude Code', picture: 'claude-code.png' },
  codex: { name: 'Codex', picture: 'codex.png' },
  'gemini-cli': { name: 'Gemini CLI', picture: 'gemini.png' },
  cursor: { name: 'Cursor', picture: 'cursor.png' },
  cline: { name: 'Cline', picture: 'cline.png' },
  'kilo-code': { name: 'Kilo Code', picture: 'kiro.png' },
  'qwen-code': { name: 'Qwen Code', picture: null },
  'roo-code': { name: 'Roo Code', picture: null },
  opencode: { name: 'OpenCode', picture: 'opencode.png' },
  trae: { name: 'Trae', picture: 'trae.png' },
  windsurf: { name: 'Windsurf', picture: 'windsurf.png' },
  grok: { name: 'Grok', picture: 'grok.png' },
  kimi: { name: 'Kimi', picture: 'kimi.png' },
  qoder: { name: 'Qoder', picture: 'qoder.png' },
  codebuddy: { name: 'CodeBuddy', picture: 'codebuddy.png' },
  augment: { name: 'Augment', picture: 'augment.png' },
  antigravity: { name: 'Antigravity', picture: 'antigravity.png' },
  openclaw: { name: 'OpenClaw', picture: 'openclaw.png' },
  warp: { name: 'Warp', picture: 'warp.png' },
  hermes: { name: 'Hermes', picture: 'hermes.png' },
  pi: { name: 'Pi', picture: 'pi.png' },
  workbuddy: { name: 'WorkBuddy', picture: 'workbuddy.png' },
  zcode: { name: 'ZCode', picture: 'zcode.png' },
  'deepseek-harness': { name: 'DeepSeek Harness', picture: 'deepseek-harness.png' },
};

// The built-in pictures are served from the app's own origin.
const pictureBase = '/agents/';

function lookup(toolType: string): AgentToolDisplay | undefined {
  return Object.prototype.hasOwnProperty.call(agentTools, toolType)
    ? agentTools[toolType]
    : undefined;
}

// The tool's display name; a type outside the table shows as its own text.
export function agentDisplayName(toolType: string): string {
  return lookup(toolType)?.name ?? toolType;
}

// The address of the tool's picture, or "" when it has none (callers draw a letter badge).
export function agentIconUrl(toolType: string): string {
  const picture = lookup(toolType)?.picture;
  return picture ? `${pictureBase}${picture}` : '';
}

// Every picture file the table names, for the build's picture check.
export function agentPictureFiles(): string[] {
  return Object.values(agentTools)
    .map((tool) => tool.picture)
    .filter((picture): picture is string => picture !== null);
}
