// Blobs, pictures, system assets, the system phase and sync conflicts.
import type { SkillManifest } from '../host/records/manifestRecords';
import { asList, checkedRecord } from './copyRecords';
import { jsonInit, requestBytes, requestCopied, requestIgnored } from './endpointRequest';
import { msg } from './messages';
import type { CloudConflict, SystemAsset, SystemPhase } from './records';
import { kBlobAnswerLimit, kPictureAnswerLimit } from './responseBody';

// A fresh copy of the bytes as an array buffer, so the binary time-out applies.
export function uploadBlob(hash: string, bytes: Uint8Array): Promise<void> {
  return requestIgnored(`/v1/blobs/${hash}`, {
    method: 'PUT',
    body: bytes.slice().buffer,
    headers: { 'Content-Type': 'application/octet-stream' },
  });
}

export async function downloadBlob(hash: string): Promise<Uint8Array> {
  return (await requestBytes(`/v1/blobs/${hash}`, jsonInit('GET'), kBlobAnswerLimit, msg.blobDownloadFailed)).bytes;
}

async function picture(path: string, init: RequestInit, failText: (status: number) => string, ownTextOnly = false): Promise<Blob> {
  const { bytes, type } = await requestBytes(path, init, kPictureAnswerLimit, failText, ownTextOnly);
  return new Blob([bytes as Uint8Array<ArrayBuffer>], { type });
}

export function fetchUserAvatar(userId: string): Promise<Blob> {
  return picture(`/v1/users/${userId}/avatar`, jsonInit('GET'), msg.avatarLoadFailed);
}

// A path the service gave (a space's `avatarUrl`); anything but a path of the service is refused.
export function fetchApiImage(path: string): Promise<Blob> {
  return picture(path, jsonInit('GET'), msg.avatarLoadFailed);
}

// Never taken from the webview's cache.
export function fetchSkillIcon(workspaceId: string, skillId: string): Promise<Blob> {
  return picture(
    `/v1/workspaces/${workspaceId}/skills/${skillId}/icon`,
    { ...jsonInit('GET'), cache: 'no-store' },
    msg.skillIconLoadFailed,
  );
}

export function getSystemAssetList(type: string): Promise<SystemAsset[]> {
  return requestCopied(`/v1/system-assets?type=${encodeURIComponent(type)}`, jsonInit('GET'), {}, (value) =>
    asList(value, (asset) => checkedRecord<SystemAsset>(asset)),
  );
}

export function getSystemAssetContent(assetId: string): Promise<Blob> {
  return picture(`/v1/system-assets/${assetId}/content`, jsonInit('GET'), msg.systemAssetLoadFailed, true);
}

export function getSystemPhase(): Promise<SystemPhase> {
  return requestCopied('/v1/system/phase', jsonInit('GET'), {}, checkedRecord<SystemPhase>);
}

export function listConflicts(): Promise<CloudConflict[]> {
  return requestCopied('/v1/conflicts', jsonInit('GET'), {}, (value) =>
    asList(value, (conflict) => checkedRecord<CloudConflict>(conflict)),
  );
}

export function resolveConflict(
  conflictId: string,
  resolution: 'keep_local' | 'keep_remote',
  mergedManifest?: SkillManifest,
): Promise<void> {
  return requestIgnored(`/v1/conflicts/${conflictId}/resolve`, jsonInit('POST', { resolution, mergedManifest }));
}
