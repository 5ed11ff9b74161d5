// Markdown of skills as the interface renders it everywhere: CommonMark only, raw HTML shown as
// text, addresses through the safe-address rule, links opened outside the interface, and code
// highlighted only where a block names its language.
import { memo } from 'react';
import type { AnchorHTMLAttributes } from 'react';
import Markdown from 'react-markdown';
import type { Components } from 'react-markdown';
import rehypeHighlight from 'rehype-highlight';

function OutsideLink({ node: _node, ...props }: AnchorHTMLAttributes<HTMLAnchorElement> & { node?: unknown }) {
  return <a {...props} target="_blank" rel="noreferrer noopener" />;
}

const components: Components = { a: OutsideLink };

// react-markdown turns raw HTML into text nodes unless a raw-HTML plug-in is added, and its
// default address filter keeps only http, https, irc, ircs, mailto and xmpp schemes. The
// highlighter's defaults match ours: no detection, the common grammars, "hljs" class names.
const rehypePlugins = [rehypeHighlight];

export const SkillMarkdownContent = memo(function SkillMarkdownContent({ text }: { text: string }) {
  return (
    <div className="skill-markdown">
      <Markdown rehypePlugins={rehypePlugins} components={components}>
        {text}
      </Markdown>
    </div>
  );
});
