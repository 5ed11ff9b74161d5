// Rendering hostile and ordinary skill documents: nothing the text says can run or leave the
// interface, and only code blocks that name a known language are highlighted.
import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';

import { SkillMarkdownContent as SkillMarkdown } from './SkillMarkdownContent';

function rendered(text: string): HTMLElement {
  const { container } = render(<SkillMarkdown text={text} />);
  return container.querySelector('.skill-markdown') as HTMLElement;
}

describe('SkillMarkdown', () => {
  it('shows raw HTML as its literal text and creates none of its elements', () => {
    const root = rendered('<b>x</b>\n\nA <script>alert(1)</script> and <img src=x onerror="alert(2)">\n\n<div onclick="go()">y</div>');
    expect(root.textContent).toContain('<b>x</b>');
    expect(root.textContent).toContain('<script>alert(1)</script>');
    expect(root.querySelector('b, script, div div, [onerror], [onclick]')).toBeNull();
    expect(root.querySelectorAll('img')).toHaveLength(0);
  });

  it.each([
    ['[a](javascript:alert(1))', 'a', 'href', ''],
    ['[a](JavaScript:alert(1))', 'a', 'href', ''],
    ['[a](vbscript:x)', 'a', 'href', ''],
    ['[a](data:text/html,<script>alert(1)</script>)', 'a', 'href', ''],
    ['![p](data:image/svg+xml;base64,PHN2ZyBvbmxvYWQ9YWxlcnQoMSk+)', 'img', 'src', ''],
    ['[a](https://example.com/x)', 'a', 'href', 'https://example.com/x'],
    ['[a](mailto:me@example.com)', 'a', 'href', 'mailto:me@example.com'],
    ['[a](docs/guide.md)', 'a', 'href', 'docs/guide.md'],
    ['![p](assets/pic.png)', 'img', 'src', 'assets/pic.png'],
  ])('%s keeps the address %#', (text, tag, attribute, expected) => {
    const element = rendered(text).querySelector(tag) as HTMLElement;
    expect(element.getAttribute(attribute) ?? '').toBe(expected);
  });

  it('opens every link outside with no opener and no referrer', () => {
    const link = rendered('[site](https://example.com)').querySelector('a') as HTMLAnchorElement;
    expect(link.target).toBe('_blank');
    expect(link.rel).toBe('noreferrer noopener');
  });

  it('highlights only blocks that name a known language', () => {
    const root = rendered(
      '```python\ndef f():\n    return 1\n```\n\n```\ndef g():\n    return 2\n```\n\n```brainfuck\n+++.\n```\n\n```nohighlight\nimport os\n```\n\n```js\nconst a = 1;\n```',
    );
    const blocks = [...root.querySelectorAll('pre code')];
    expect(blocks).toHaveLength(5);
    const [python, plain, unknown, off, js] = blocks as HTMLElement[];
    expect(python?.classList.contains('hljs')).toBe(true);
    expect(python?.querySelector('.hljs-keyword')?.textContent).toBe('def');
    expect(plain?.querySelector('[class^="hljs-"]')).toBeNull();
    expect(plain?.classList.contains('hljs')).toBe(false);
    expect(unknown?.querySelector('[class^="hljs-"]')).toBeNull();
    expect(off?.querySelector('[class^="hljs-"]')).toBeNull();
    expect(js?.querySelector('.hljs-keyword')?.textContent).toBe('const');
  });

  it('knows CommonMark only: no tables, strikethrough, task lists or bare links', () => {
    const root = rendered('| a | b |\n|---|---|\n| 1 | 2 |\n\n~~gone~~\n\n- [ ] task\n\nwww.example.com https://example.com');
    expect(root.querySelector('table, del, input')).toBeNull();
    expect(root.querySelectorAll('a')).toHaveLength(0);
  });
});
