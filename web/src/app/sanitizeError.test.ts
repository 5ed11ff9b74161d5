import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { translate } from '../i18n/translate';
import { sanitizeError } from './sanitizeError';

const fallback = 'FALLBACK';
const network = '无法连接云端服务，请检查网络后重试。';
const desktopOnly = '此功能仅在 Velmor 桌面应用中可用，请在应用中打开。';
const timeout = '请求超时，请检查网络后重试。';

function named(message: string, name: string): Error {
  const error = new Error(message);
  error.name = name;
  return error;
}

describe('sanitizeError', () => {
  let consoleError: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    consoleError = vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });
  afterEach(() => consoleError.mockRestore());

  const cases: Array<[string, unknown, string]> = [
    ['a native plain-text failure', '部署记录不存在', fallback],
    ['a non-error value', { message: 'looks like an error' }, fallback],
    ['a refresh_token mention', new Error('invalid refresh_token supplied'), fallback],
    ['an access token mention, any case', new Error('Access-Token expired'), fallback],
    ['api key without separator', new Error('missing APIKEY'), fallback],
    ['secret key with a blank', new Error('bad secret key'), fallback],
    ['password', new Error('Password rejected'), fallback],
    ['bearer', new Error('Bearer abc'), fallback],
    ['private key', new Error('cannot load Private Key'), fallback],
    ['Chinese key words', new Error('密钥无效'), fallback],
    ['a home path', new Error('cannot read /home/alice/.agents'), fallback],
    ['a quoted Users path', new Error("open '/Users/bob/x' failed"), fallback],
    ['a drive path', new Error('cannot open C:\\Users\\me\\skills'), fallback],
    ['a drive path with a slash', new Error('see D:/work/a'), fallback],
    ['a file URL', new Error('load FILE:///etc/passwd'), fallback],
    ['an abort error by name', named('The user aborted a request.', 'AbortError'), network],
    ['an abort by message', new Error('signal is aborted without reason'), network],
    ['the operation was aborted', new Error('The operation was aborted.'), network],
    ['fetch failure in any case', new TypeError('Failed To Fetch'), network],
    ['WebKit load failure', new TypeError('Load failed'), network],
    ['network error', new Error('NetworkError when attempting to fetch resource.'), network],
    ['missing IPC object', new TypeError("Cannot read properties of undefined (reading 'invoke')"), desktopOnly],
    ['a time-out', new Error('Request Timeout'), timeout],
    ['timed out', new Error('connection timed out'), timeout],
    ['an ordinary message, trimmed', new Error('  Space not found  '), 'Space not found'],
    ['an empty message', new Error('   '), fallback],
    ['a word that merely contains a key word', new Error('passwords_list ready'), 'passwords_list ready'],
  ];
  it.each(cases)('%s', (_name, error, expected) => {
    expect(sanitizeError(error, fallback)).toBe(expected);
  });

  it('uses the translation function for the fixed texts', () => {
    const t = (key: Parameters<typeof translate>[1]) => translate('en-US', key);
    expect(sanitizeError(new TypeError('Failed to fetch'), fallback, t)).toBe(
      'Could not connect to the cloud service. Check your network and try again.',
    );
    expect(sanitizeError(new Error('timed out'), fallback, t)).toBe(
      'The request timed out. Check your network and try again.',
    );
  });

  it('always records the failure on the console with its prefix', () => {
    const failure = new Error('x');
    sanitizeError(failure, fallback);
    expect(consoleError).toHaveBeenCalledWith('[velmor] sanitized failure:', failure);
  });
});
