// A file shown whole as plain text. Long texts are cut into blocks, and more blocks are added as
// the reader nears the end of those shown, so a file of many megabytes shows at once instead of
// freezing the page while every line of it is laid out.
import { useEffect, useMemo, useRef, useState } from 'react';

const blockLength = 32 * 1024;

// Blocks of about `blockLength` characters, cut after a line break where one is near.
export function textBlocks(text: string, length = blockLength): string[] {
  const blocks: string[] = [];
  let start = 0;
  while (text.length - start > length) {
    const limit = start + length;
    // Look for a line end in the block's second half only: a search from the block back to the
    // start of a text without line breaks would make cutting quadratic.
    const half = start + Math.floor(length / 2);
    const lineEnd = text.slice(half, limit).lastIndexOf('\n');
    let end = lineEnd >= 0 ? half + lineEnd + 1 : limit;
    // Never split a surrogate pair.
    const code = text.charCodeAt(end - 1);
    if (end === limit && code >= 0xd800 && code <= 0xdbff) end -= 1;
    blocks.push(text.slice(start, end));
    start = end;
  }
  blocks.push(text.slice(start));
  return blocks;
}

const blocksPerStep = 8;

export function PlainTextPreview({ text }: { text: string }) {
  const blocks = useMemo(() => textBlocks(text), [text]);
  const [shown, setShown] = useState(blocksPerStep);
  const endRef = useRef<HTMLSpanElement>(null);
  const more = shown < blocks.length;

  useEffect(() => setShown(blocksPerStep), [blocks]);

  // Without an intersection observer (outside a webview) everything is shown at once.
  useEffect(() => {
    const end = endRef.current;
    if (!more || end === null) return undefined;
    if (typeof IntersectionObserver === 'undefined') {
      setShown(blocks.length);
      return undefined;
    }
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((entry) => entry.isIntersecting)) setShown((count) => count + blocksPerStep);
    }, { rootMargin: '800px 0px' });
    observer.observe(end);
    return () => observer.disconnect();
  }, [more, shown, blocks.length]);

  return (
    <pre className="skill-detail__plain">
      {blocks.slice(0, shown).map((block, index) => (
        <span key={index} className="skill-detail__plain-block">
          {block}
        </span>
      ))}
      {more && <span ref={endRef} className="skill-detail__plain-end" aria-hidden="true" />}
    </pre>
  );
}
