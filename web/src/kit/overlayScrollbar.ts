// One thin, passive scrollbar for whatever element the user is scrolling. Native scrollbars are
// hidden by the stylesheet; this one shows while scrolling and fades out shortly after.
import { easeOutCubic, thumbGeometry } from './scrollbarGeometry';

const fadeInMs = 150;
const fadeOutMs = 300;
const hideDelayMs = 300;
const tickMs = 16;
const hiddenClass = 'velmor-scrollbar-hidden';

export function installOverlayScrollbar(): () => void {
  const track =
    document.querySelector<HTMLElement>('.velmor-overlay-scrollbar') ?? document.createElement('div');
  track.className = 'velmor-overlay-scrollbar';
  const thumb =
    track.querySelector<HTMLElement>('.velmor-overlay-scrollbar__thumb') ?? document.createElement('div');
  thumb.className = 'velmor-overlay-scrollbar__thumb';
  thumb.style.opacity = '0';
  if (thumb.parentElement !== track) track.appendChild(thumb);
  if (track.parentElement !== document.body) document.body.appendChild(track);

  let target: Element | null = null;
  let opacity = 0;
  let fade = { from: 0, to: 1, start: 0, duration: fadeInMs, running: false };
  let tick: ReturnType<typeof setTimeout> | undefined;
  let hideTimer: ReturnType<typeof setTimeout> | undefined;
  const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(() => update()) : null;

  function update(): void {
    if (target === null) {
      track.style.height = '0px';
      thumb.style.height = '0px';
      thumb.style.transform = 'translateY(0px)';
      return;
    }
    const visible = target.clientHeight;
    const content = target.scrollHeight;
    if (visible <= 0 || content <= visible) {
      track.style.height = '0px';
      thumb.style.height = '0px';
      return;
    }
    const rect = target.getBoundingClientRect();
    track.style.top = `${rect.top}px`;
    track.style.height = `${rect.height}px`;
    const geometry = thumbGeometry(visible, content, target.scrollTop, rect.height);
    thumb.style.height = `${geometry.height}px`;
    thumb.style.transform = `translateY(${geometry.offset}px)`;
  }

  function step(): void {
    tick = undefined;
    const progress = Math.min(1, Math.max(0, (Date.now() - fade.start) / fade.duration));
    opacity = progress >= 1 ? fade.to : fade.from + (fade.to - fade.from) * easeOutCubic(progress);
    thumb.style.opacity = String(Math.round(opacity * 100) / 100);
    if (progress < 1) tick = setTimeout(step, tickMs);
    else fade.running = false;
  }

  function fadeTo(end: number): void {
    if (opacity === end && !fade.running) return;
    fade = {
      from: opacity,
      to: end,
      start: Date.now(),
      duration: end > opacity ? fadeInMs : fadeOutMs,
      running: true,
    };
    if (tick === undefined) tick = setTimeout(step, tickMs);
  }

  function onScroll(event: Event): void {
    const scrolled =
      event.target === document ? document.documentElement : event.target instanceof Element ? event.target : null;
    if (scrolled === null) return;
    clearTimeout(hideTimer);
    if (scrolled.closest(`.${hiddenClass}`) !== null) {
      if (target !== null) {
        target = null;
        observer?.disconnect();
        update();
      }
      fadeTo(0);
      return;
    }
    if (scrolled !== target) {
      target = scrolled;
      observer?.disconnect();
      observer?.observe(scrolled);
    }
    update();
    fadeTo(1);
    hideTimer = setTimeout(() => fadeTo(0), hideDelayMs);
  }

  document.addEventListener('scroll', onScroll, { capture: true, passive: true });
  window.addEventListener('resize', update);
  return () => {
    document.removeEventListener('scroll', onScroll, { capture: true });
    window.removeEventListener('resize', update);
    clearTimeout(hideTimer);
    clearTimeout(tick);
    observer?.disconnect();
    track.remove();
    target = null;
    opacity = 0;
  };
}
