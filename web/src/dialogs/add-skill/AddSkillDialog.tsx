// The dialog that adds cloud skills to this device: a tab per space and the space's skills as
// install cards.
import '../../styles/add-skill.css';

import type { FileReader } from '../../skills/detail/skillDetail';
import { Alert } from '../../kit/Alert';
import { Button } from '../../kit/Button';
import { Dialog } from '../../kit/Dialog';
import { ToggleGroup } from '../../kit/ToggleGroup';
import type { AddSkillItem, AddSkillTab } from './addSkillItems';
import { SkillInstallCard } from './SkillInstallCard';

export interface AddSkillDialogLabels {
  title: string;
  tabsLabel: string;
  loading: string;
  empty: string;
  add: string;
  added: string;
  versionUnavailable: string;
  retry: string;
}

export interface AddSkillDialogProps {
  open: boolean;
  tabs: readonly AddSkillTab[];
  activeTabId: string | null;
  items: readonly AddSkillItem[];
  loading: boolean;
  // Why the active space's skills could not be loaded; shown with a retry instead of the list.
  failure?: string | null;
  onRetry?: () => void;
  busySkillId: string | null;
  closeOnEscape?: boolean;
  labels: AddSkillDialogLabels;
  fileReader?: FileReader;
  onTabChange: (id: string) => void;
  onAdd: (item: AddSkillItem) => void;
  onOpenDetail: (item: AddSkillItem) => void;
  onClose: () => void;
}

export function AddSkillDialog(props: AddSkillDialogProps) {
  const { open, tabs, items, labels, closeOnEscape = true } = props;
  return (
    <Dialog open={open} title={labels.title} className="add-skill-dialog" closeOnEscape={closeOnEscape} onClose={props.onClose}>
      {tabs.length > 0 && (
        <ToggleGroup
          block="ui-filter-tabs"
          className="add-skill-dialog__tabs"
          label={labels.tabsLabel}
          value={props.activeTabId ?? ''}
          options={tabs.map((tab) => ({ value: tab.id, label: tab.label }))}
          onChange={props.onTabChange}
        />
      )}
      {items.length > 0 ? (
        <div className="add-skill-dialog__grid">
          {items.map((item) => (
            <SkillInstallCard
              key={item.skill.id}
              item={item}
              labels={labels}
              busy={props.busySkillId === item.skill.id}
              fileReader={props.fileReader}
              onAdd={() => props.onAdd(item)}
              onOpenDetail={() => props.onOpenDetail(item)}
            />
          ))}
        </div>
      ) : !props.loading && props.failure ? (
        <div className="add-skill-dialog__failure">
          <Alert
            variant="error"
            actions={
              <Button size="small" onClick={props.onRetry}>
                {labels.retry}
              </Button>
            }
          >
            {props.failure}
          </Alert>
        </div>
      ) : (
        <p className="add-skill-dialog__status" role="status" aria-live="polite">
          {props.loading ? labels.loading : labels.empty}
        </p>
      )}
    </Dialog>
  );
}
