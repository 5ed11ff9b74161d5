// A skill's Markdown. The renderer and its highlighter are a large share of the interface's code
// and no page shows them at start, so they are their own script, fetched the first time a document
// is shown.
import { Suspense, lazy } from 'react';

const SkillMarkdownContent = lazy(() => import('./SkillMarkdownContent').then((module) => ({ default: module.SkillMarkdownContent })));

export function SkillMarkdown({ text }: { text: string }) {
  return (
    <Suspense fallback={null}>
      <SkillMarkdownContent text={text} />
    </Suspense>
  );
}
