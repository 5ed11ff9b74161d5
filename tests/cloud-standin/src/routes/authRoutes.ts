// Sign-in and account: one-time codes (development mode: the code comes back in the answer), the
// GitHub device flow (authorised through the control API), renewal, revocation and the profile.
import { randomBytes, randomInt } from 'node:crypto';

import { createUser, issueSession, unauthorized } from '../auth.ts';
import { badRequest, bodyObject, json, noContent, requiredText, ServiceError } from '../http.ts';
import { userView } from '../model.ts';
import type { Model, User } from '../model.ts';
import type { Route } from '../router.ts';

const kGithubInterval = 5;
const kGithubExpiresIn = 900;

function channelOf(body: Record<string, unknown>): 'phone' | 'email' {
  const channel = body.channel;
  if (channel !== 'phone' && channel !== 'email') throw badRequest('channel must be "phone" or "email"');
  return channel;
}

function userForTarget(model: Model, channel: 'phone' | 'email', target: string): User {
  for (const user of model.users.values()) {
    if ((channel === 'email' ? user.email : user.phone) === target) return user;
  }
  return createUser(model, channel === 'email' ? { email: target } : { phone: target });
}

export const authRoutes: Route[] = [
  {
    name: 'sendVerificationCode',
    method: 'POST',
    pattern: '/v1/auth/verification-code',
    auth: false,
    handle: ({ model, request }) => {
      const body = bodyObject(request);
      const channel = channelOf(body);
      const target = requiredText(body, 'target');
      const code = String(randomInt(0, 1000000)).padStart(6, '0');
      model.verificationCodes.set(`${channel}:${target}`, code);
      return json(200, { retryAfterSeconds: 60, developmentCode: code });
    },
  },
  {
    name: 'createVerificationSession',
    method: 'POST',
    pattern: '/v1/auth/verification-session',
    auth: false,
    handle: ({ model, request }) => {
      const body = bodyObject(request);
      const channel = channelOf(body);
      const target = requiredText(body, 'target');
      const code = requiredText(body, 'code');
      const key = `${channel}:${target}`;
      if (model.verificationCodes.get(key) !== code) {
        throw new ServiceError(400, 'INVALID_CODE', 'verification code is wrong or expired');
      }
      model.verificationCodes.delete(key);
      return json(200, issueSession(model, userForTarget(model, channel, target).id));
    },
  },
  {
    name: 'startGithubDevice',
    method: 'POST',
    pattern: '/v1/auth/github/device',
    auth: false,
    handle: ({ model, origin }) => {
      const deviceCode = randomBytes(16).toString('hex');
      const userCode = `${randomBytes(2).toString('hex')}-${randomBytes(2).toString('hex')}`.toUpperCase();
      model.githubDevices.set(deviceCode, {
        deviceCode,
        userCode,
        expiresAtMs: Date.now() + kGithubExpiresIn * 1000,
        authorizedUserId: null,
      });
      return json(200, {
        deviceCode,
        userCode,
        verificationUri: `${origin}/login/device`,
        interval: kGithubInterval,
        expiresIn: kGithubExpiresIn,
      });
    },
  },
  {
    name: 'pollGithubDevice',
    method: 'POST',
    pattern: '/v1/auth/github/device/session',
    auth: false,
    handle: ({ model, request }) => {
      const deviceCode = requiredText(bodyObject(request), 'deviceCode');
      const device = model.githubDevices.get(deviceCode);
      if (device === undefined) throw badRequest('unknown device code', 'INVALID_DEVICE_CODE');
      if (device.expiresAtMs <= Date.now()) {
        model.githubDevices.delete(deviceCode);
        return json(200, { status: 'expired' });
      }
      if (device.authorizedUserId === null) {
        return json(200, { status: 'pending', retryAfterSeconds: kGithubInterval });
      }
      model.githubDevices.delete(deviceCode);
      return json(200, { status: 'complete', session: issueSession(model, device.authorizedUserId) });
    },
  },
  {
    name: 'requestTokenRefresh',
    method: 'POST',
    pattern: '/v1/auth/refresh',
    auth: false,
    handle: ({ model, request }) => {
      const refreshToken = requiredText(bodyObject(request), 'refreshToken');
      const userId = model.refreshTokens.get(refreshToken);
      if (userId === undefined) throw unauthorized('refresh token is invalid or revoked');
      model.refreshTokens.delete(refreshToken);
      return json(200, issueSession(model, userId));
    },
  },
  {
    name: 'revokeRefreshToken',
    method: 'POST',
    pattern: '/v1/auth/revoke',
    auth: false,
    handle: ({ model, request }) => {
      model.refreshTokens.delete(requiredText(bodyObject(request), 'refreshToken'));
      return noContent();
    },
  },
  {
    name: 'updateMyAvatar',
    method: 'PATCH',
    pattern: '/v1/auth/me/avatar',
    auth: true,
    handle: ({ model, request, user }) => {
      const avatarUrl = requiredText(bodyObject(request), 'avatarUrl');
      const hash = /^blob:([0-9a-f]{64})$/.exec(avatarUrl)?.[1];
      if (hash === undefined) throw badRequest('avatarUrl must be a blob reference');
      if (!model.blobs.has(hash)) throw badRequest('avatar blob has not been uploaded', 'MISSING_BLOBS');
      user.avatarUrl = avatarUrl;
      return json(200, userView(user));
    },
  },
  {
    name: 'updateMyUsername',
    method: 'PATCH',
    pattern: '/v1/auth/me/username',
    auth: true,
    handle: ({ request, user }) => {
      const username = requiredText(bodyObject(request), 'username').trim();
      if (username === '' || [...username].length > 32) {
        throw badRequest('username must have 1 to 32 characters', 'INVALID_USERNAME');
      }
      user.username = username;
      return json(200, userView(user));
    },
  },
];
