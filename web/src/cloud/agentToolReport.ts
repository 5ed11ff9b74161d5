// The agent tool report of one detected agent instance, with its values as they are.
import type { AgentInstance } from '../host/records/scanRecords';
import type { AgentToolReport } from './records';

export function agentToolReport(agent: AgentInstance): AgentToolReport {
  return {
    instanceId: agent.instanceId,
    toolType: agent.toolType,
    version: agent.version ?? null,
    adapter: agent.adapter,
    configDir: agent.configDir,
    skillDirs: agent.skillDirs,
  };
}
