// Line glyphs of the skill screens (back arrow, pencil, folder, file, plus), drawn like the kit's
// icons and sized by their callers.

interface GlyphProps {
  size?: number;
  className?: string;
}

function Glyph({ size = 16, className, d }: GlyphProps & { d: string }) {
  return (
    <svg className={className} width={size} height={size} viewBox="0 0 16 16" aria-hidden="true">
      <path d={d} fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

export const ArrowLeftIcon = (props: GlyphProps) => <Glyph {...props} d="M13 8H3M7 4L3 8l4 4" />;
export const PencilIcon = (props: GlyphProps) => <Glyph {...props} d="M10.5 3.5l2 2L6 12H4v-2zM9 5l2 2" />;
export const FolderIcon = (props: GlyphProps) => <Glyph {...props} d="M2 4.5h4l1.5 1.5H14v6.5H2z" />;
export const FileIcon = (props: GlyphProps) => <Glyph {...props} d="M4 2h5l3 3v9H4zM9 2v3h3" />;
export const PlusIcon = (props: GlyphProps) => <Glyph {...props} d="M8 3v10M3 8h10" />;
