// Review texts of refusals in the four languages: label texts and prefixes, de-duplication, the
// file summary with its counts, and the wrapping.
import { describe, expect, it } from 'vitest';

import { describeApiError } from './describeApiError';

const rejected = 'MODERATION_REJECTED';

describe('describeApiError', () => {
  const cases: Array<{ name: string; args: Parameters<typeof describeApiError>; want: string }> = [
    { name: 'no code gives the fallback', args: ['en-US', undefined, 'slug taken'], want: 'slug taken' },
    { name: 'an unknown code gives the fallback', args: ['zh-CN', 'SLUG_TAKEN', 'API 409: Conflict'], want: 'API 409: Conflict' },
    { name: 'pending has no summary', args: ['ja-JP', 'MODERATION_PENDING', 'x', { labels: ['political'] }], want: 'コンテンツは審査中です。しばらくしてからもう一度お試しください' },
    { name: 'refusal without details has no parentheses', args: ['ko-KR', rejected, 'x', {}], want: '콘텐츠가 규정 심사를 통과하지 못해 게시하거나 공유할 수 없습니다' },
    {
      name: 'the worked example',
      args: ['en-US', rejected, 'x', { labels: ['political', 'political_extra', 'ad_compliance'], files: ['metadata', 'SKILL.md', 'b.md'] }],
      want: 'Content failed compliance review and cannot be published or shared (suspected political content, suspected advertising-law violation / skill metadata and 2 more files)',
    },
    {
      name: 'zh-CN counts all files and uses full-width parentheses',
      args: ['zh-CN', rejected, 'x', { labels: ['customized', 'customized'], files: ['a.md', 'b.md', 'c.md'] }],
      want: '内容未通过合规审核，无法发布或分享（命中自定义黑名单 / a.md 等 3 个文件）',
    },
    {
      name: 'ja-JP counts the other files',
      args: ['ja-JP', rejected, 'x', { labels: ['religion_x', 'violent'], files: ['a.md', 'b.md', 'c.md'] }],
      want: 'コンテンツがコンプライアンス審査を通過しなかったため、公開または共有できません（宗教関連コンテンツの疑い、暴力・過激主義コンテンツの疑い / a.md 他 2 件）',
    },
    {
      name: 'ko-KR with files only',
      args: ['ko-KR', rejected, 'x', { files: ['metadata', 'x'] }],
      want: '콘텐츠가 규정 심사를 통과하지 못해 게시하거나 공유할 수 없습니다 (스킬 메타데이터 외 1개 파일)',
    },
    {
      name: 'en-US one more file has no "s"; unknown labels stay as they are',
      args: ['en-US', rejected, 'x', { labels: ['brand_new'], files: ['a.md', 'b.md'] }],
      want: 'Content failed compliance review and cannot be published or shared (brand_new / a.md and 1 more file)',
    },
    {
      name: 'one file is named alone',
      args: ['zh-CN', rejected, 'x', { files: ['metadata'] }],
      want: '内容未通过合规审核，无法发布或分享（技能元数据）',
    },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(describeApiError(...c.args)).toBe(c.want);
    });
  }
});
