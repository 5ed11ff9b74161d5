// Show and hide timing of one tooltip.
import { useCallback, useEffect, useRef, useState } from 'react';

import { markTooltipShown, tooltipsAreWarm } from './tooltipClock';

export interface TooltipTimers {
  shown: boolean;
  scheduleShow: () => void;
  scheduleHide: () => void;
  hideNow: () => void;
}

export function useTooltipTimers(delayMs: number, closeMs: number): TooltipTimers {
  const [shown, setShown] = useState(false);
  const showTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const hideTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const cancel = useCallback(() => {
    clearTimeout(showTimer.current);
    clearTimeout(hideTimer.current);
    showTimer.current = undefined;
    hideTimer.current = undefined;
  }, []);

  const show = useCallback(() => {
    markTooltipShown();
    setShown(true);
  }, []);

  const scheduleShow = useCallback(() => {
    cancel();
    if (tooltipsAreWarm()) show();
    else showTimer.current = setTimeout(show, delayMs);
  }, [cancel, delayMs, show]);

  const scheduleHide = useCallback(() => {
    cancel();
    hideTimer.current = setTimeout(() => setShown(false), closeMs);
  }, [cancel, closeMs]);

  const hideNow = useCallback(() => {
    cancel();
    setShown(false);
  }, [cancel]);

  useEffect(() => cancel, [cancel]);
  return { shown, scheduleShow, scheduleHide, hideNow };
}
