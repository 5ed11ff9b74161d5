// The kit's small drawn icons (cross, check mark, chevron, arrow, toast marks), sized by their callers.

interface IconProps {
  size?: number;
  className?: string;
}

export function CrossIcon({ size = 16, className }: IconProps) {
  return (
    <svg className={className} width={size} height={size} viewBox="0 0 16 16" aria-hidden="true">
      <path d="M4 4l8 8M12 4l-8 8" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" />
    </svg>
  );
}

// A rounded open stroke in the current colour.
function StrokeIcon({ d, size, className, weight = 1.6 }: IconProps & { d: string; size: number; weight?: number }) {
  return (
    <svg className={className} width={size} height={size} viewBox="0 0 16 16" aria-hidden="true">
      <path d={d} fill="none" stroke="currentColor" strokeWidth={weight} strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

export function CheckIcon({ size = 16, className }: IconProps) {
  return <StrokeIcon d="M3.5 8.5l3 3 6-7" size={size} className={className} />;
}

export function ChevronDownIcon({ size = 16, className }: IconProps) {
  return <StrokeIcon d="M4 6l4 4 4-4" size={size} className={className} weight={1.5} />;
}

export function ArrowUpIcon({ size = 16, className }: IconProps) {
  return <StrokeIcon d="M8 13V3M3.5 7.5L8 3l4.5 4.5" size={size} className={className} />;
}

export type ToastMark = 'info' | 'success' | 'warning' | 'error';

const markPaths: Record<ToastMark, string> = {
  info: 'M8 7v4.5M8 4.6v.2',
  success: 'M5 8.2l2 2 4-4.4',
  warning: 'M8 4.5v4.5M8 11.4v.2',
  error: 'M5.6 5.6l4.8 4.8M10.4 5.6l-4.8 4.8',
};

// A filled circle in the kind's colour with a white mark.
export function ToastMarkIcon({ kind, size = 16 }: { kind: ToastMark; size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 16 16" aria-hidden="true">
      <circle cx="8" cy="8" r="8" fill={`var(--velmor-color-${kind}-base)`} />
      <path
        d={markPaths[kind]}
        fill="none"
        stroke="#fff"
        strokeWidth="1.6"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </svg>
  );
}

// A ring in the light primary colour with a primary quarter arc; the stylesheet turns it.
export function SpinnerIcon({ size = 16, className }: IconProps) {
  return (
    <svg className={className} width={size} height={size} viewBox="0 0 16 16" aria-hidden="true">
      <circle cx="8" cy="8" r="6.5" fill="none" stroke="var(--velmor-color-primary-bg-hover)" strokeWidth="2" />
      <path d="M8 1.5A6.5 6.5 0 0 1 14.5 8" fill="none" stroke="var(--velmor-color-primary-base)" strokeWidth="2" strokeLinecap="round" />
    </svg>
  );
}
