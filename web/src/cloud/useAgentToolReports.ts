// Tells the cloud service which agent tools this device has, once per signed-in user and set of
// tools: a changed tool version alone sends nothing.
import { useEffect, useRef } from 'react';

import type { AgentInstance } from '../host/records/scanRecords';
import { useI18n } from '../i18n/useI18n';
import { agentToolReport } from './agentToolReport';
import { reportAgentTool } from './deviceEndpoints';
import { registerDevice } from './registerDevice';

// The user id, then one "instanceId:toolType" per agent in ascending order, joined with U+0000.
export function agentReportSignature(ownerUserId: string, agents: readonly AgentInstance[]): string {
  const entries = agents.map((agent) => `${agent.instanceId}:${agent.toolType}`).sort();
  return [ownerUserId, ...entries].join('\u0000');
}

// Registers the device, then reports every agent one at a time; a failed report is ignored, a
// failed registration rejects.
export async function reportAgentTools(deviceName: string, agents: readonly AgentInstance[]): Promise<void> {
  const deviceId = await registerDevice(deviceName);
  for (const agent of agents) {
    await reportAgentTool(deviceId, agentToolReport(agent)).catch(() => undefined);
  }
}

export function useAgentToolReports(ownerUserId: string | null, agents: readonly AgentInstance[]): void {
  const { t } = useI18n();
  const handled = useRef<string | null>(null);
  useEffect(() => {
    if (ownerUserId === null || agents.length === 0) return;
    const signature = agentReportSignature(ownerUserId, agents);
    if (signature === handled.current) return;
    handled.current = signature;
    reportAgentTools(t('deviceSkills.currentDevice'), agents).catch(() => {
      // Try again on the next run, unless another set has been handled meanwhile.
      if (handled.current === signature) handled.current = null;
    });
  }, [ownerUserId, agents, t]);
}
