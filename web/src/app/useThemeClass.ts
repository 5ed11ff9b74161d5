// Puts exactly one theme class on the document's root element.
import { useEffect } from 'react';

export function useThemeClass(themeClass: string): void {
  useEffect(() => {
    const root = document.documentElement;
    root.classList.remove('velmor-dark', 'velmor-light');
    root.classList.add(themeClass);
  }, [themeClass]);
}
