// Blobs (content addressed: a body must hash to its path), pictures, system assets, the system
// phase and sync conflicts.
import { badRequest, bodyObject, bytes, json, noContent, notFound, ServiceError } from '../http.ts';
import { isSha256Hex, sha256Hex } from '../model.ts';
import type { Route } from '../router.ts';
import { pictureAnswer } from './images.ts';

export const contentRoutes: Route[] = [
  {
    name: 'uploadBlob',
    method: 'PUT',
    pattern: '/v1/blobs/:sha256',
    auth: true,
    handle: ({ model, request }) => {
      const hash = request.params.sha256 as string;
      if (!isSha256Hex(hash)) throw badRequest('blob address must be a lower-case SHA-256 hex digest');
      const actual = sha256Hex(request.body);
      if (actual !== hash) {
        throw new ServiceError(400, 'BLOB_HASH_MISMATCH', `blob content hashes to ${actual}, not ${hash}`);
      }
      model.blobs.set(hash, Buffer.from(request.body));
      return noContent();
    },
  },
  {
    name: 'downloadBlob',
    method: 'GET',
    pattern: '/v1/blobs/:sha256',
    auth: true,
    handle: ({ model, request }) => {
      const content = model.blobs.get(request.params.sha256 as string);
      if (content === undefined) throw notFound('blob not found');
      return bytes(content, 'application/octet-stream');
    },
  },
  {
    name: 'fetchUserAvatar',
    method: 'GET',
    pattern: '/v1/users/:userId/avatar',
    auth: true,
    handle: ({ model, request }) => {
      const user = model.users.get(request.params.userId as string);
      return pictureAnswer(model, user?.avatarUrl, 'user has no avatar');
    },
  },
  {
    name: 'getSystemAssetList',
    method: 'GET',
    pattern: '/v1/system-assets',
    auth: true,
    handle: ({ model, request }) => {
      const type = request.query.get('type');
      if (type === null || type === '') throw badRequest('type is required');
      const assets = model.systemAssets.filter((asset) => asset.type === type);
      return json(200, assets.map(({ id, key, blobRef }) => ({ id, key, blobRef })));
    },
  },
  {
    name: 'getSystemAssetContent',
    method: 'GET',
    pattern: '/v1/system-assets/:assetId/content',
    auth: true,
    handle: ({ model, request }) => {
      const asset = model.systemAssets.find((item) => item.id === request.params.assetId);
      return pictureAnswer(model, asset?.blobRef, 'asset not found');
    },
  },
  {
    name: 'getSystemPhase',
    method: 'GET',
    pattern: '/v1/system/phase',
    auth: true,
    handle: ({ model }) => json(200, { phase: model.phase }),
  },
  {
    name: 'listConflicts',
    method: 'GET',
    pattern: '/v1/conflicts',
    auth: true,
    handle: ({ model, user }) =>
      json(
        200,
        [...model.conflicts.values()]
          .filter((item) => item.userId === user.id)
          .map(({ id, status, skillId }) => ({ id, status, skillId })),
      ),
  },
  {
    name: 'resolveConflict',
    method: 'POST',
    pattern: '/v1/conflicts/:conflictId/resolve',
    auth: true,
    handle: ({ model, request, user }) => {
      const item = model.conflicts.get(request.params.conflictId as string);
      if (item === undefined || item.userId !== user.id) throw notFound('conflict not found');
      const body = bodyObject(request);
      if (body.resolution !== 'keep_local' && body.resolution !== 'keep_remote') {
        throw badRequest('resolution must be "keep_local" or "keep_remote"');
      }
      if (item.status !== 'pending') throw new ServiceError(409, 'CONFLICT_RESOLVED', 'conflict is already resolved');
      item.status = 'resolved';
      item.resolution = body.resolution;
      return noContent();
    },
  },
];
