// The content-review texts of the service's refusal codes and labels, per interface language.
import type { Locale } from '../i18n/locales';

type PerLocale = Readonly<Record<Locale, string>>;

export const reviewCodeTexts: Readonly<Record<string, PerLocale>> = {
  MODERATION_REJECTED: {
    'zh-CN': '内容未通过合规审核，无法发布或分享',
    'en-US': 'Content failed compliance review and cannot be published or shared',
    'ja-JP': 'コンテンツがコンプライアンス審査を通過しなかったため、公開または共有できません',
    'ko-KR': '콘텐츠가 규정 심사를 통과하지 못해 게시하거나 공유할 수 없습니다',
  },
  MODERATION_PENDING: {
    'zh-CN': '内容审核中，请稍后重试',
    'en-US': 'Content is under review, please try again later',
    'ja-JP': 'コンテンツは審査中です。しばらくしてからもう一度お試しください',
    'ko-KR': '콘텐츠 심사 중입니다. 잠시 후 다시 시도해 주세요',
  },
};

export const reviewLabelTexts: Readonly<Record<string, PerLocale>> = {
  pt_to_sites: { 'zh-CN': '疑似站外引流', 'en-US': 'suspected external traffic diversion', 'ja-JP': '外部サイトへの誘導の疑い', 'ko-KR': '외부 사이트 유도 의심' },
  pt_by_recruitment: { 'zh-CN': '疑似网赚兼职广告', 'en-US': 'suspected money-making/part-time ad', 'ja-JP': '副業・稼げる系広告の疑い', 'ko-KR': '부업·수익 광고 의심' },
  pt_to_contact: { 'zh-CN': '疑似引流广告号', 'en-US': 'suspected lead-generation account', 'ja-JP': '集客アカウントの疑い', 'ko-KR': '유입 광고 계정 의심' },
  ad_compliance: { 'zh-CN': '疑似广告法违规', 'en-US': 'suspected advertising-law violation', 'ja-JP': '景品表示法・広告法違反の疑い', 'ko-KR': '광고법 위반 의심' },
  pornographic_adult: { 'zh-CN': '疑似色情内容', 'en-US': 'suspected pornographic content', 'ja-JP': 'ポルノコンテンツの疑い', 'ko-KR': '음란 콘텐츠 의심' },
  sexual_terms: { 'zh-CN': '疑似性健康内容', 'en-US': 'suspected sexual-health content', 'ja-JP': '性的健康コンテンツの疑い', 'ko-KR': '성 건강 콘텐츠 의심' },
  sexual_suggestive: { 'zh-CN': '疑似低俗内容', 'en-US': 'suspected vulgar content', 'ja-JP': '低俗コンテンツの疑い', 'ko-KR': '저속 콘텐츠 의심' },
  customized: { 'zh-CN': '命中自定义黑名单', 'en-US': 'matched custom blacklist', 'ja-JP': 'カスタムブラックリストに一致', 'ko-KR': '사용자 정의 블랙리스트 일치' },
  political: { 'zh-CN': '疑似涉政内容', 'en-US': 'suspected political content', 'ja-JP': '政治関連コンテンツの疑い', 'ko-KR': '정치 관련 콘텐츠 의심' },
  violent: { 'zh-CN': '疑似暴力极端内容', 'en-US': 'suspected violent/extremist content', 'ja-JP': '暴力・過激主義コンテンツの疑い', 'ko-KR': '폭력·극단주의 콘텐츠 의심' },
  contraband: { 'zh-CN': '疑似违禁品', 'en-US': 'suspected contraband', 'ja-JP': '違禁品コンテンツの疑い', 'ko-KR': '금지품 콘텐츠 의심' },
  inappropriate: { 'zh-CN': '疑似不良内容', 'en-US': 'suspected inappropriate content', 'ja-JP': '不適切コンテンツの疑い', 'ko-KR': '부적절 콘텐츠 의심' },
  religion: { 'zh-CN': '疑似宗教内容', 'en-US': 'suspected religious content', 'ja-JP': '宗教関連コンテンツの疑い', 'ko-KR': '종교 관련 콘텐츠 의심' },
};

// Labels beginning with one of these take the text of the prefix without its final "_".
export const reviewLabelPrefixes = ['political_', 'violent_', 'contraband_', 'inappropriate_', 'religion_'] as const;

export const metadataFileTexts: PerLocale = {
  'zh-CN': '技能元数据',
  'en-US': 'skill metadata',
  'ja-JP': 'スキルメタデータ',
  'ko-KR': '스킬 메타데이터',
};
