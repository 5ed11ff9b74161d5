// Device registration and the agent tool reports against the stand-in.
import { renderHook } from '@testing-library/react';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { eventually, newSignedInUser, requestsTo, standinControl, standinUrl } from '../../test-fixtures/cloud/standin';
import type { SignedInUser } from '../../test-fixtures/cloud/standin';
import type { AgentInstance } from '../host/records/scanRecords';
import { deviceIdKey } from '../stores/deviceId';
import { readDeviceScanSources, scanSourcesByDeviceKey } from '../stores/deviceScanSources';
import { replaceApiBaseUrlPoolForTests } from './apiClient';
import { registerDevice } from './registerDevice';
import { applySession } from './session';
import { useAgentToolReports } from './useAgentToolReports';

let user: SignedInUser;
const token = () => user.session.accessToken;
const registrations = async () => (await requestsTo(token(), '/v1/devices/register')).map((e) => e.body as Record<string, string>);
const refuse = (status: number, times = 1) =>
  standinControl().fault({ path: '/v1/devices/register', bearer: token(), status, times, body: { message: `refused ${status}` } });

beforeAll(() => {
  replaceApiBaseUrlPoolForTests([standinUrl()]);
});

beforeEach(async () => {
  user = await newSignedInUser('device owner');
  applySession({ ...user.session });
  localStorage.removeItem(deviceIdKey);
});

describe('registerDevice', () => {
  it('registers under the stored id with the name, the platform text and the client version', async () => {
    localStorage.setItem(deviceIdKey, '6f1d2c1e-8a53-4f4b-9d1f-0c7b1b7a2e11');
    expect(await registerDevice('Current device')).toBe('6f1d2c1e-8a53-4f4b-9d1f-0c7b1b7a2e11');
    expect(await registrations()).toEqual([
      { deviceId: '6f1d2c1e-8a53-4f4b-9d1f-0c7b1b7a2e11', name: 'Current device', os: navigator.platform || 'unknown', clientVersion: '0.6.6' },
    ]);
  });

  const cases: Array<{ name: string; refusals: Array<[number, number]>; outcome: 'new id' | 'fails 404' | 'fails 500' }> = [
    { name: 'a 404 gives a new device id and one more attempt', refusals: [[404, 1]], outcome: 'new id' },
    { name: 'a second 404 fails the registration', refusals: [[404, 2]], outcome: 'fails 404' },
    { name: 'any other failure is passed on without a new id', refusals: [[500, 1]], outcome: 'fails 500' },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      const original = '0b6d8e62-6f0e-4e8a-8d5c-51d6f1a9c0aa';
      localStorage.setItem(deviceIdKey, original);
      const projects = [{ kind: 'project', path: '/home/u/work/app' }];
      const otherDevice = [{ kind: 'project', path: '/home/u/elsewhere' }];
      localStorage.setItem(scanSourcesByDeviceKey, JSON.stringify({ [original]: projects, 'other-device': otherDevice }));
      for (const [status, times] of c.refusals) await refuse(status, times);
      const result = await registerDevice('Current device').then(
        (id) => ({ id }),
        (failure: { status?: number; message: string }) => ({ status: failure.status, message: failure.message }),
      );
      const sent = (await registrations()).map((body) => body.deviceId);
      const stored = localStorage.getItem(deviceIdKey);
      // This device's project folders stay its own under whichever id it now has.
      expect(readDeviceScanSources()).toEqual(projects);
      expect(JSON.parse(localStorage.getItem(scanSourcesByDeviceKey) as string)).toEqual({ [stored as string]: projects, 'other-device': otherDevice });
      if (c.outcome === 'new id') {
        expect(result).toEqual({ id: stored });
        expect(stored).not.toBe(original);
        expect(stored).toMatch(/^[0-9a-f-]{36}$/);
        expect(sent).toEqual([original, stored]);
      } else if (c.outcome === 'fails 404') {
        expect(result).toEqual({ status: 404, message: 'refused 404' });
        expect(sent).toHaveLength(2);
        expect(sent[1]).toBe(stored);
        expect(stored).not.toBe(original);
      } else {
        expect(result).toEqual({ status: 500, message: 'refused 500' });
        expect(sent).toEqual([original]);
        expect(stored).toBe(original);
      }
    });
  }
});

describe('useAgentToolReports', () => {
  const agent = (instanceId: string, toolType: string, version: string | null): AgentInstance => ({
    instanceId,
    toolType,
    version,
    adapter: toolType,
    skillDirs: [`/home/u/.${toolType}/skills`],
    configDir: `/home/u/.${toolType}`,
    binaryPath: null,
    detectionSources: [{ kind: 'cli' }],
  });
  const claude = agent('claude-1', 'claude-code', '1.0.0');
  const codex = agent('codex-1', 'codex', null);
  const reportsOf = async (deviceId: string) => requestsTo(token(), `/v1/devices/${deviceId}/agent-tools`);

  it('registers and reports every agent once per user and set of tools', async () => {
    const { rerender } = renderHook(({ owner, agents }) => useAgentToolReports(owner, agents), {
      initialProps: { owner: user.id as string | null, agents: [claude, codex] },
    });
    const deviceId = await eventually(async () => (await registrations())[0]?.deviceId);
    const reports = await eventually(async () => {
      const sent = await reportsOf(deviceId);
      return sent.length === 2 && sent;
    });
    expect(reports.map((e) => e.body)).toEqual([
      { instanceId: 'claude-1', toolType: 'claude-code', version: '1.0.0', adapter: 'claude-code', configDir: '/home/u/.claude-code', skillDirs: ['/home/u/.claude-code/skills'] },
      { instanceId: 'codex-1', toolType: 'codex', version: null, adapter: 'codex', configDir: '/home/u/.codex', skillDirs: ['/home/u/.codex/skills'] },
    ]);
    expect((await registrations())[0]?.name).toBe('当前设备');
    // Another order and another version of a tool send nothing new.
    rerender({ owner: user.id, agents: [agent('codex-1', 'codex', '2.0.0'), claude] });
    rerender({ owner: null, agents: [claude] });
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(await registrations()).toHaveLength(1);
    expect(await reportsOf(deviceId)).toHaveLength(2);
  });

  it('reports again for another user, and again after a failed registration', async () => {
    await refuse(500);
    const { rerender } = renderHook(({ owner, agents }) => useAgentToolReports(owner, agents), {
      initialProps: { owner: user.id as string | null, agents: [claude] },
    });
    await eventually(async () => (await registrations()).length === 1);
    // The failed registration is forgotten: the same set is handled once more.
    rerender({ owner: user.id, agents: [claude] });
    const deviceId = await eventually(async () => (await registrations())[1]?.deviceId);
    await eventually(async () => (await reportsOf(deviceId)).length === 1);
    const other = await newSignedInUser('second user');
    applySession({ ...other.session });
    rerender({ owner: other.id, agents: [claude] });
    // The stand-in keeps a device with its first account, so the second one registers a new id.
    const registered = await eventually(async () => {
      const sent = await requestsTo(other.session.accessToken, '/v1/devices/register');
      return sent.length === 2 && (sent[1]?.body as { deviceId: string }).deviceId;
    });
    const sent = await eventually(async () => {
      const reports = await requestsTo(other.session.accessToken, `/v1/devices/${registered}/agent-tools`);
      return reports.length === 1 && reports;
    });
    expect(sent[0]?.body).toMatchObject({ instanceId: 'claude-1' });
  });

  it('does nothing without a user or without agents', async () => {
    const { rerender } = renderHook(({ owner, agents }) => useAgentToolReports(owner, agents), {
      initialProps: { owner: null as string | null, agents: [claude] },
    });
    rerender({ owner: user.id, agents: [] });
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(await registrations()).toEqual([]);
  });
});
