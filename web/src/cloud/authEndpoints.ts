// Sign-in and account endpoints. The first four are used while signed out; renewal and
// revocation never trigger a renewal of their own.
import { asRecord, checkedRecord, checkedSession } from './copyRecords';
import { jsonInit, requestCopied, requestIgnored } from './endpointRequest';
import type {
  AuthSession,
  AuthUser,
  GithubDevicePoll,
  GithubDeviceStart,
  SignInChannel,
  VerificationCodeAnswer,
} from './records';

// The renewal request lives with the session steps that send it, below the request functions used
// here (which go through those steps).
export { requestTokenRefresh } from './sessionRenewal';

function checkedUser(value: unknown): AuthUser {
  const user = asRecord(value);
  checkedSession({ accessToken: '-', user });
  return user as AuthUser;
}

export function sendVerificationCode(channel: SignInChannel, target: string): Promise<VerificationCodeAnswer> {
  return requestCopied('/v1/auth/verification-code', jsonInit('POST', { channel, target }), {}, checkedRecord<VerificationCodeAnswer>);
}

export function createVerificationSession(channel: SignInChannel, target: string, code: string): Promise<AuthSession> {
  return requestCopied('/v1/auth/verification-session', jsonInit('POST', { channel, target, code }), {}, checkedSession);
}

export function startGithubDevice(): Promise<GithubDeviceStart> {
  return requestCopied('/v1/auth/github/device', jsonInit('POST'), {}, checkedRecord<GithubDeviceStart>);
}

export function pollGithubDevice(deviceCode: string): Promise<GithubDevicePoll> {
  return requestCopied('/v1/auth/github/device/session', jsonInit('POST', { deviceCode }), {}, (value) => {
    const poll = checkedRecord<GithubDevicePoll>(value);
    if (poll.status === 'complete') poll.session = checkedSession(poll.session);
    return poll;
  });
}

export function revokeRefreshToken(refreshToken: string): Promise<void> {
  return requestIgnored('/v1/auth/revoke', jsonInit('POST', { refreshToken }), { autoRefresh: false });
}

// `avatarUrl` is a blob reference ("blob:" and the digest of an uploaded picture).
export function updateMyAvatar(avatarUrl: string): Promise<AuthUser> {
  return requestCopied('/v1/auth/me/avatar', jsonInit('PATCH', { avatarUrl }), {}, checkedUser);
}

export function updateMyUsername(username: string): Promise<AuthUser> {
  return requestCopied('/v1/auth/me/username', jsonInit('PATCH', { username }), {}, checkedUser);
}
