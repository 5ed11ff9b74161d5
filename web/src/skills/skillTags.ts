// The built-in two-level tag vocabulary (twelve primary categories, eight secondary tags each),
// its lookups, and the check of a tag selection. The native side holds the same slugs in the same
// order and checks stored lists with the same rules.
import type { Locale } from '../i18n/locales';

export interface SkillTag {
  slug: string;
  parentSlug: string | null;
  level: 1 | 2;
  sortOrder: number;
  nameI18n: { 'zh-CN': string; 'en-US': string };
}

export const maxSecondaryTags = 3;

type Names = readonly [slug: string, en: string, zh: string];

const groups: readonly (readonly [Names, readonly Names[]])[] = [
  [['ai-agent', 'AI Agent', 'AI Agent'], [
    ['agent-framework', 'Agent Framework', 'Agent 框架'],
    ['task-automation', 'Task Automation', '任务自动化'],
    ['multi-agent-collab', 'Multi-Agent Collaboration', '多 Agent 协作'],
    ['workflow-orchestration', 'Workflow Orchestration', '工作流编排'],
    ['prompt-optimization', 'Prompt Optimization', '提示词优化'],
    ['context-management', 'Context Management', '上下文管理'],
    ['memory-augmentation', 'Memory Augmentation', '记忆增强'],
    ['tool-calling', 'Tool Calling', '工具调用'],
  ]],
  [['business-operations', 'Business Operations', '商业运营'], [
    ['sales-assistant', 'Sales Assistant', '销售助手'],
    ['customer-service', 'Customer Service', '客服助手'],
    ['crm-management', 'CRM Management', 'CRM 管理'],
    ['growth-analytics', 'Growth Analytics', '增长分析'],
    ['ecommerce-operations', 'E-commerce Operations', '电商运营'],
    ['project-management', 'Project Management', '项目管理'],
    ['sop-generation', 'SOP Generation', 'SOP 生成'],
    ['user-operations', 'User Operations', '用户运营'],
  ]],
  [['content-creation', 'Content Creation', '内容创作'], [
    ['article-writing', 'Article Writing', '文章写作'],
    ['marketing-copy', 'Marketing Copy', '营销文案'],
    ['self-media', 'Self-Media Operations', '自媒体运营'],
    ['short-video-script', 'Short Video Script', '短视频脚本'],
    ['seo-optimization', 'SEO Optimization', 'SEO 优化'],
    ['topic-planning', 'Topic Planning', '选题策划'],
    ['title-generation', 'Title Generation', '标题生成'],
    ['content-rewrite', 'Content Rewriting', '内容改写'],
  ]],
  [['data-analysis', 'Data Analysis', '数据分析'], [
    ['data-cleaning', 'Data Cleaning', '数据清洗'],
    ['data-visualization', 'Data Visualization', '数据可视化'],
    ['report-generation', 'Report Generation', '报表生成'],
    ['data-insight', 'Data Insight', '数据洞察'],
    ['web-scraping', 'Web Scraping', '网页抓取'],
    ['competitor-analysis', 'Competitor Analysis', '竞品分析'],
    ['user-analysis', 'User Analysis', '用户分析'],
    ['metrics-monitoring', 'Metrics Monitoring', '指标监控'],
  ]],
  [['design-media', 'Design & Media', '设计多媒体'], [
    ['image-generation', 'Image Generation', '图片生成'],
    ['image-editing', 'Image Editing', '图片编辑'],
    ['poster-design', 'Poster Design', '海报设计'],
    ['video-processing', 'Video Processing', '视频处理'],
    ['audio-processing', 'Audio Processing', '音频处理'],
    ['brand-design', 'Brand Design', '品牌设计'],
    ['visual-assets', 'Visual Assets', '视觉素材'],
    ['ui-design', 'UI Design', 'UI 设计'],
  ]],
  [['development', 'Development', '开发编程'], [
    ['code-generation', 'Code Generation', '代码生成'],
    ['code-review', 'Code Review', '代码审查'],
    ['bug-fix', 'Bug Fixing', 'Bug 修复'],
    ['test-generation', 'Test Generation', '测试生成'],
    ['frontend-dev', 'Frontend Development', '前端开发'],
    ['backend-dev', 'Backend Development', '后端开发'],
    ['script-tools', 'Script Tools', '脚本工具'],
    ['git-assistant', 'Git Assistance', 'Git 辅助'],
  ]],
  [['education', 'Education', '教育学习'], [
    ['learning-tutor', 'Learning Tutoring', '学习辅导'],
    ['language-learning', 'Language Learning', '语言学习'],
    ['course-design', 'Course Design', '课程设计'],
    ['question-generation', 'Question Generation', '题目生成'],
    ['exam-prep', 'Exam Preparation', '考试备考'],
    ['homework-grading', 'Homework Grading', '作业批改'],
    ['teaching-assistant', 'Teaching Assistant', '教学辅助'],
    ['knowledge-explanation', 'Knowledge Explanation', '知识讲解'],
  ]],
  [['it-ops-security', 'IT Ops & Security', 'IT 运维与安全'], [
    ['log-analysis', 'Log Analysis', '日志分析'],
    ['monitoring-alert', 'Monitoring & Alerting', '监控告警'],
    ['server-ops', 'Server Operations', '服务器运维'],
    ['security-scan', 'Security Scanning', '安全扫描'],
    ['permission-check', 'Permission Check', '权限检查'],
    ['troubleshooting', 'Troubleshooting', '故障排查'],
    ['config-generation', 'Config Generation', '配置生成'],
    ['devops', 'DevOps', 'DevOps'],
  ]],
  [['knowledge-management', 'Knowledge Management', '知识管理'], [
    ['kb-qa', 'Knowledge Base Q&A', '知识库问答'],
    ['material-organization', 'Material Organization', '资料整理'],
    ['information-retrieval', 'Information Retrieval', '信息检索'],
    ['summarization', 'Summarization', '摘要总结'],
    ['note-organization', 'Note Organization', '笔记整理'],
    ['knowledge-archive', 'Knowledge Archiving', '知识归档'],
    ['doc-qa', 'Document Q&A', '文档问答'],
    ['long-document-reading', 'Long Document Reading', '长文阅读'],
  ]],
  [['life-services', 'Life Services', '生活服务'], [
    ['travel-planning', 'Travel Planning', '旅行规划'],
    ['health-management', 'Health Management', '健康管理'],
    ['personal-planning', 'Personal Planning', '个人计划'],
    ['purchase-decision', 'Purchase Decision', '消费决策'],
    ['local-life', 'Local Life', '本地生活'],
    ['entertainment-recommendation', 'Entertainment Recommendation', '娱乐推荐'],
    ['family-assistant', 'Family Assistant', '家庭助手'],
    ['habit-productivity', 'Habits & Productivity', '效率习惯'],
  ]],
  [['office-productivity', 'Office Productivity', '办公效率'], [
    ['document-processing', 'Document Processing', '文档处理'],
    ['spreadsheet-processing', 'Spreadsheet Processing', '表格处理'],
    ['ppt-generation', 'PPT Generation', 'PPT 生成'],
    ['meeting-minutes', 'Meeting Minutes', '会议纪要'],
    ['daily-weekly-report', 'Daily/Weekly Report', '日报周报'],
    ['email-processing', 'Email Processing', '邮件处理'],
    ['pdf-processing', 'PDF Processing', 'PDF 处理'],
    ['process-automation', 'Process Automation', '流程自动化'],
  ]],
  [['industry-professional', 'Industry Professional', '行业专业'], [
    ['financial-analysis', 'Financial Analysis', '金融分析'],
    ['legal-compliance', 'Legal Compliance', '法律合规'],
    ['healthcare', 'Healthcare', '医疗健康'],
    ['academic-research', 'Academic Research', '科研学术'],
    ['finance-tax', 'Finance & Tax', '财税处理'],
    ['government-affairs', 'Government Affairs', '政务服务'],
    ['industry-research', 'Industry Research', '行业研究'],
    ['risk-management', 'Risk Management', '风险风控'],
  ]],
];

function buildVocabulary(): SkillTag[] {
  const tags: SkillTag[] = [];
  for (const [[primary, primaryEn, primaryZh], secondaries] of groups) {
    tags.push({
      slug: primary,
      parentSlug: null,
      level: 1,
      sortOrder: tags.length,
      nameI18n: { 'zh-CN': primaryZh, 'en-US': primaryEn },
    });
    for (const [slug, en, zh] of secondaries) {
      tags.push({
        slug,
        parentSlug: primary,
        level: 2,
        sortOrder: tags.length,
        nameI18n: { 'zh-CN': zh, 'en-US': en },
      });
    }
  }
  return tags;
}

export const skillTags: readonly SkillTag[] = buildVocabulary();

const bySlug = new Map(skillTags.map((tag) => [tag.slug, tag]));

export function findSkillTag(slug: string): SkillTag | undefined {
  return bySlug.get(slug);
}

// Japanese and Korean have no names of their own: they show the English name.
export function skillTagName(slug: string, locale: Locale): string {
  const tag = findSkillTag(slug);
  if (tag === undefined) return slug;
  return locale === 'zh-CN' ? tag.nameI18n['zh-CN'] : tag.nameI18n['en-US'];
}

export function secondaryTagsOf(primarySlug: string): SkillTag[] {
  return skillTags.filter((tag) => tag.level === 2 && tag.parentSlug === primarySlug);
}

export function primaryTagOf(tags: readonly string[]): string | undefined {
  return tags.find((slug) => findSkillTag(slug)?.level === 1);
}

// Null for a valid list, else the first failing rule's text. Duplicates and unknown slugs are
// found in list order before any count is looked at.
export function validateTagSelection(tags: readonly string[]): string | null {
  const seen = new Set<string>();
  for (const slug of tags) {
    if (seen.has(slug)) return `标签重复: ${slug}`;
    seen.add(slug);
    if (findSkillTag(slug) === undefined) return `未知标签: ${slug}`;
  }
  const known = tags.map((slug) => findSkillTag(slug) as SkillTag);
  const primaries = known.filter((tag) => tag.level === 1);
  const secondaries = known.filter((tag) => tag.level === 2);
  if (primaries.length > 1) return '一级标签最多选择 1 个';
  if (secondaries.length > maxSecondaryTags) return `二级标签最多选择 ${maxSecondaryTags} 个`;
  if (secondaries.length > 0 && primaries.length === 0) return '选择二级标签前必须先选择其一级分类';
  const primary = primaries[0]?.slug;
  if (secondaries.some((tag) => tag.parentSlug !== primary)) return '二级标签必须属于所选一级分类';
  return null;
}
