// Devices, agent tool reports and installation reports.
import { badRequest, bodyObject, json, noContent, notFound, nowIso, requiredText } from '../http.ts';
import { installationView, newId } from '../model.ts';
import type { Device, Installation, Model, User } from '../model.ts';
import type { Route } from '../router.ts';
import { memberWorkspace, skillIn } from './access.ts';

const kUuid = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

function ownDevice(model: Model, deviceId: string, user: User): Device {
  const device = model.devices.get(deviceId);
  if (device === undefined || device.userId !== user.id) throw notFound('device not registered');
  return device;
}

function ownInstallation(model: Model, installationId: string, user: User): Installation {
  const installation = model.installations.get(installationId);
  if (installation === undefined) throw notFound('installation not found');
  ownDevice(model, installation.deviceId, user);
  return installation;
}

export const deviceRoutes: Route[] = [
  {
    name: 'postDeviceRegistration',
    method: 'POST',
    pattern: '/v1/devices/register',
    auth: true,
    handle: ({ model, request, user }) => {
      const body = bodyObject(request);
      const deviceId = requiredText(body, 'deviceId');
      const existing = model.devices.get(deviceId);
      // Ids that are not UUIDs, that another account registered, or that a test marked as
      // refused are unknown to the service.
      if (!kUuid.test(deviceId) || model.rejectedDeviceIds.has(deviceId) || (existing !== undefined && existing.userId !== user.id)) {
        throw notFound('device id is not accepted');
      }
      const device: Device = {
        deviceId,
        userId: user.id,
        name: requiredText(body, 'name'),
        os: requiredText(body, 'os'),
        clientVersion: requiredText(body, 'clientVersion'),
        agentTools: existing?.agentTools ?? new Map(),
      };
      model.devices.set(deviceId, device);
      return json(200, { deviceId, name: device.name, os: device.os, clientVersion: device.clientVersion });
    },
  },
  {
    name: 'reportAgentTool',
    method: 'POST',
    pattern: '/v1/devices/:deviceId/agent-tools',
    auth: true,
    handle: ({ model, request, user }) => {
      const device = ownDevice(model, request.params.deviceId as string, user);
      const body = bodyObject(request);
      const instanceId = requiredText(body, 'instanceId');
      requiredText(body, 'toolType');
      if (body.skillDirs !== undefined && !Array.isArray(body.skillDirs)) throw badRequest('skillDirs must be a list');
      device.agentTools.set(instanceId, body);
      return noContent();
    },
  },
  {
    name: 'reportUninstall',
    method: 'POST',
    pattern: '/v1/workspaces/:workspaceId/skills/:skillId/installations/uninstall',
    auth: true,
    handle: ({ model, request, user }) => {
      const workspace = memberWorkspace(model, request.params.workspaceId as string, user);
      const skill = skillIn(model, workspace, request.params.skillId as string);
      const body = bodyObject(request);
      const deviceId = requiredText(body, 'deviceId');
      const instanceId = requiredText(body, 'instanceId');
      const localPath = requiredText(body, 'localPath');
      for (const installation of model.installations.values()) {
        if (
          installation.skillId === skill.id &&
          installation.deviceId === deviceId &&
          installation.instanceId === instanceId &&
          installation.localPath === localPath
        ) {
          installation.status = 'uninstalled';
          installation.updatedAt = nowIso();
        }
      }
      return noContent();
    },
  },
  {
    name: 'createInstallation',
    method: 'POST',
    pattern: '/v1/workspaces/:workspaceId/skills/:skillId/installations',
    auth: true,
    handle: ({ model, request, user }) => {
      const workspace = memberWorkspace(model, request.params.workspaceId as string, user);
      const skill = skillIn(model, workspace, request.params.skillId as string);
      const body = bodyObject(request);
      const device = ownDevice(model, requiredText(body, 'deviceId'), user);
      const instanceId = requiredText(body, 'instanceId');
      const toolType = device.agentTools.get(instanceId)?.toolType;
      const installation: Installation = {
        id: newId(),
        skillId: skill.id,
        workspaceId: workspace.id,
        deviceId: device.deviceId,
        instanceId,
        toolType: typeof toolType === 'string' ? toolType : null,
        localPath: requiredText(body, 'localPath'),
        status: 'pending',
        installedVersionId: null,
        baseHash: null,
        updatedAt: nowIso(),
        errorCode: null,
      };
      model.installations.set(installation.id, installation);
      return json(201, installationView(installation));
    },
  },
  {
    name: 'ackInstallation',
    method: 'POST',
    pattern: '/v1/installations/:installationId/ack',
    auth: true,
    handle: ({ model, request, user }) => {
      const installation = ownInstallation(model, request.params.installationId as string, user);
      const body = bodyObject(request);
      const versionId = requiredText(body, 'versionId');
      const version = model.versions.get(versionId);
      if (version === undefined || version.skillId !== installation.skillId) throw badRequest('unknown version for this skill');
      if (requiredText(body, 'contentHash') !== version.contentHash) throw badRequest('contentHash does not match the version');
      installation.status = 'installed';
      installation.installedVersionId = version.id;
      installation.baseHash = version.contentHash;
      installation.updatedAt = nowIso();
      return noContent();
    },
  },
  {
    name: 'failInstallation',
    method: 'POST',
    pattern: '/v1/installations/:installationId/fail',
    auth: true,
    handle: ({ model, request, user }) => {
      const installation = ownInstallation(model, request.params.installationId as string, user);
      installation.errorCode = requiredText(bodyObject(request), 'errorCode');
      installation.status = 'failed';
      installation.updatedAt = nowIso();
      return noContent();
    },
  },
];
