// The local section's header: its title, the Tools/Projects switch and the collapse toggle.
import { useI18n } from '../../i18n/useI18n';
import { classNames } from '../../kit/classNames';
import { Tooltip } from '../../kit/Tooltip';
import { useNavigationStore } from '../../stores/useNavigationStore';
import type { DeviceScope } from '../../stores/useNavigationStore';
import { useSegmentThumb } from './useSegmentThumb';

export function SidebarScopeHeader() {
  const { t } = useI18n();
  const scope = useNavigationStore((state) => state.deviceScope);
  const collapsed = useNavigationStore((state) => state.scopeCollapsed);
  const setDeviceScope = useNavigationStore((state) => state.setDeviceScope);
  const setScopeCollapsed = useNavigationStore((state) => state.setScopeCollapsed);
  const options: { value: DeviceScope; label: string }[] = [
    { value: 'global', label: t('nav.agents') },
    { value: 'project', label: t('nav.projects') },
  ];
  const { groupRef, thumbStyle } = useSegmentThumb(scope === 'global' ? 0 : 1);
  return (
    <>
      <div className="sidebar__section-header sidebar__section-header--local">
        <span className="sidebar__section-label">{t('nav.localSection')}</span>
      </div>
      <div className="sidebar__scope-header">
        <div className="sidebar__segmented" role="group" aria-label={t('nav.scope')} ref={groupRef}>
          <span
            className={classNames('sidebar__segmented-thumb', scope === 'project' && 'sidebar__segmented-thumb--project')}
            style={thumbStyle}
            aria-hidden="true"
          />
          {options.map((option) => (
            <Tooltip key={option.value} content={option.label}>
              <button
                type="button"
                className={classNames(
                  'sidebar__segmented-option',
                  scope === option.value && 'sidebar__segmented-option--active',
                )}
                aria-label={option.label}
                aria-pressed={scope === option.value}
                data-initial={Array.from(option.label)[0] ?? ''}
                onClick={() => setDeviceScope(option.value)}
              >
                {/* The narrow sidebar draws the initial alone (from data-initial), the wide one the label. */}
                <span className="sidebar__segmented-label">{option.label}</span>
              </button>
            </Tooltip>
          ))}
        </div>
        <Tooltip content={t(collapsed ? 'nav.expandTooltip' : 'nav.collapseTooltip')}>
          <button
            type="button"
            className="ui-icon-button ui-icon-button--ghost sidebar__scope-collapse"
            aria-label={t(collapsed ? 'nav.expand' : 'nav.collapse')}
            aria-expanded={!collapsed}
            onClick={() => setScopeCollapsed(!collapsed)}
          >
            <span className={classNames('iconfont', collapsed ? 'icon-zhankai' : 'icon-zhedie')} aria-hidden="true" />
          </button>
        </Tooltip>
      </div>
    </>
  );
}
