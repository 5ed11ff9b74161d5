// Where a sign-in code goes: a phone number with its dial code or an e-mail address, as typed
// and as sent; the dial code this webview starts with; and the e-mail field's completions.
import type { SignInChannel } from './records';

export interface DialCodeRow {
  code: string;
  dial: string;
  label: string;
}

export const dialCodes: readonly DialCodeRow[] = [
  { code: 'CN', dial: '+86', label: '中国大陆' },
  { code: 'HK', dial: '+852', label: '中国香港' },
  { code: 'MO', dial: '+853', label: '中国澳门' },
  { code: 'TW', dial: '+886', label: '中国台湾' },
  { code: 'US', dial: '+1', label: '美国' },
  { code: 'CA', dial: '+1', label: '加拿大' },
  { code: 'GB', dial: '+44', label: '英国' },
  { code: 'AU', dial: '+61', label: '澳大利亚' },
  { code: 'JP', dial: '+81', label: '日本' },
  { code: 'KR', dial: '+82', label: '韩国' },
  { code: 'SG', dial: '+65', label: '新加坡' },
  { code: 'MY', dial: '+60', label: '马来西亚' },
  { code: 'TH', dial: '+66', label: '泰国' },
  { code: 'VN', dial: '+84', label: '越南' },
  { code: 'DE', dial: '+49', label: '德国' },
  { code: 'FR', dial: '+33', label: '法国' },
  { code: 'IT', dial: '+39', label: '意大利' },
  { code: 'RU', dial: '+7', label: '俄罗斯' },
  { code: 'BR', dial: '+55', label: '巴西' },
  { code: 'IN', dial: '+91', label: '印度' },
];

const timeZoneDialCodes: Readonly<Record<string, string>> = {
  'Asia/Shanghai': '+86',
  'Asia/Hong_Kong': '+852',
  'Asia/Macau': '+853',
  'Asia/Taipei': '+886',
  'Asia/Seoul': '+82',
  'Asia/Tokyo': '+81',
  'Asia/Singapore': '+65',
  'Asia/Kuala_Lumpur': '+60',
  'Asia/Bangkok': '+66',
  'Asia/Ho_Chi_Minh': '+84',
  'Asia/Kolkata': '+91',
  'Europe/London': '+44',
  'Europe/Paris': '+33',
  'Europe/Berlin': '+49',
  'Europe/Rome': '+39',
  'Europe/Moscow': '+7',
  'America/New_York': '+1',
  'America/Los_Angeles': '+1',
  'America/Sao_Paulo': '+55',
  'Australia/Sydney': '+61',
};

export const kFallbackDialCode = '+86';

// The completions the e-mail field offers, in this order.
export const emailCompletionDomains: readonly string[] = ['gmail.com', 'outlook.com', 'qq.com', '163.com', 'icloud.com'];

export function normalizeSignInTarget(channel: SignInChannel, input: string, dialCode: string): string {
  if (channel === 'email') return input.trim().toLowerCase();
  const digits = input.replace(/[\s()-]/g, '');
  return digits.startsWith('+') ? digits : `${dialCode}${digits}`;
}

export function isValidSignInTarget(channel: SignInChannel, input: string, dialCode: string): boolean {
  const target = normalizeSignInTarget(channel, input, dialCode);
  return channel === 'email' ? /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(target) : /^\+[1-9]\d{7,14}$/.test(target);
}

function systemLanguage(): string {
  return typeof navigator === 'undefined' ? '' : (navigator.language ?? '');
}

function systemTimeZone(): string {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone ?? '';
  } catch {
    return '';
  }
}

// The region of the language tag, else the time zone, else "+86".
export function defaultDialCode(languageTag: string = systemLanguage(), timeZone: string = systemTimeZone()): string {
  const region = languageTag.split('-').pop()?.toUpperCase() ?? '';
  const byRegion = dialCodes.find((row) => row.code === region);
  if (byRegion !== undefined) return byRegion.dial;
  return timeZoneDialCodes[timeZone] ?? kFallbackDialCode;
}

export function emailCompletions(input: string, domains: readonly string[] = emailCompletionDomains): string[] {
  const text = input.trim();
  if (text === '' || /\s/.test(text)) return [];
  const at = text.indexOf('@');
  if (at === 0 || text.indexOf('@', at + 1) >= 0) return [];
  const local = at < 0 ? text : text.slice(0, at);
  const typed = at < 0 ? '' : text.slice(at + 1).toLowerCase();
  return domains.filter((domain) => domain.startsWith(typed) && domain !== typed).map((domain) => `${local}@${domain}`);
}
