// The agent tool installations found by the last scan (not persisted).
import { create } from 'zustand';

import type { AgentInstance } from '../host/records/scanRecords';

export interface AgentState {
  detectedAgents: AgentInstance[];
  setDetectedAgents: (agents: AgentInstance[]) => void;
}

export const useAgentStore = create<AgentState>()((set) => ({
  detectedAgents: [],
  setDetectedAgents: (detectedAgents) => set({ detectedAgents }),
}));
