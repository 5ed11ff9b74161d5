// A file shown whole as plain text. Long texts are cut into blocks that the webview lays out only
// when they scroll into view, so a file of many megabytes shows at once instead of freezing the
// page while every line is laid out.
import { useMemo } from 'react';

const blockLength = 32 * 1024;

// Blocks of about `blockLength` characters, cut after a line break where one is near.
export function textBlocks(text: string, length = blockLength): string[] {
  const blocks: string[] = [];
  let start = 0;
  while (text.length - start > length) {
    const limit = start + length;
    const lineEnd = text.lastIndexOf('\n', limit - 1);
    let end = lineEnd >= start + length / 2 ? lineEnd + 1 : limit;
    // Never split a surrogate pair.
    const code = text.charCodeAt(end - 1);
    if (end === limit && code >= 0xd800 && code <= 0xdbff) end -= 1;
    blocks.push(text.slice(start, end));
    start = end;
  }
  blocks.push(text.slice(start));
  return blocks;
}

export function PlainTextPreview({ text }: { text: string }) {
  const blocks = useMemo(() => textBlocks(text), [text]);
  return (
    <pre className="skill-detail__plain">
      {blocks.map((block, index) => (
        <span key={index} className="skill-detail__plain-block">
          {block}
        </span>
      ))}
    </pre>
  );
}
