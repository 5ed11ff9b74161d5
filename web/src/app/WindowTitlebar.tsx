// The window's own title bar (the window is frameless): a drag region with window controls.
import { runWindowAction } from '../host/operations/windowOperations';
import { useI18n } from '../i18n/useI18n';
import { IconButton } from '../kit/IconButton';
import type { Platform } from './platform';
import { useWindowDragRegion } from './useWindowDragRegion';
import { useWindowFocus } from './useWindowFocus';

function MacTitlebar() {
  const focused = useWindowFocus();
  const dragRegion = useWindowDragRegion();
  return (
    <div className="window-titlebar window-titlebar--macos" aria-hidden="true">
      <div className="window-titlebar__macos-sidebar-drag-region" {...dragRegion} />
      <div className="window-titlebar__macos-main-drag-region" {...dragRegion} />
      {!focused && (
        <div className="window-titlebar__macos-inactive-controls">
          <span />
          <span />
          <span />
        </div>
      )}
    </div>
  );
}

export function WindowTitlebar({ platform }: { platform: Platform }) {
  const { t } = useI18n();
  const dragRegion = useWindowDragRegion();
  if (platform === 'macos') return <MacTitlebar />;
  return (
    <div className="window-titlebar" {...dragRegion}>
      <div className="window-titlebar__controls">
        <IconButton
          className="window-titlebar__button"
          label={t('windowTitlebar.minimize')}
          icon={<span className="window-titlebar__minimize" aria-hidden="true" />}
          onClick={() => void runWindowAction('minimize')}
        />
        <IconButton
          className="window-titlebar__button"
          label={t('windowTitlebar.maximize')}
          icon={<span className="window-titlebar__maximize" aria-hidden="true" />}
          onClick={() => void runWindowAction('toggleMaximize')}
        />
        <IconButton
          className="window-titlebar__button window-titlebar__button--close"
          label={t('windowTitlebar.close')}
          icon={<span className="window-titlebar__close" aria-hidden="true" />}
          onClick={() => void runWindowAction('close')}
        />
      </div>
    </div>
  );
}
