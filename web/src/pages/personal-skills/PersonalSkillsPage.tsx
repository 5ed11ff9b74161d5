// The personal space page: the signed-in user's cloud skills as cards, shown from the cache at
// once and then reloaded; a failed load keeps the cards and offers "Retry".
import '../../styles/personal-skills.css';

import { requestSignIn } from '../../app/signInRequest';
import { useAuthStore } from '../../cloud/useAuthStore';
import { useI18n } from '../../i18n/useI18n';
import { Alert } from '../../kit/Alert';
import { Button } from '../../kit/Button';
import { EmptyState } from '../../kit/EmptyState';
import { PageHeader } from '../../kit/PageHeader';
import { useNavigationStore } from '../../stores/useNavigationStore';
import { useWorkspaceStore } from '../../stores/useWorkspaceStore';
import { CloudSkillCard, CloudSkillListSkeleton } from './CloudSkillCard';
import { loadErrorText, pageBody } from './cloudSkillRecords';
import { useWorkspaceSkillRecords } from './useWorkspaceSkillRecords';

export function PersonalSkillsPage() {
  const { t } = useI18n();
  const userId = useAuthStore((state) => state.session?.user.id ?? null);
  const personalId = useWorkspaceStore(
    (state) => (state.ownerUserId === userId ? state.workspaces.find((w) => w.workspaceType === 'personal')?.id : undefined) ?? null,
  );
  const navigate = useNavigationStore((state) => state.navigate);
  const { records, loading, error, refresh } = useWorkspaceSkillRecords(userId, personalId);
  const body = pageBody(userId !== null, loading, records.length);

  return (
    <div className="personal-skills-page">
      <PageHeader title={t('nav.personalSkills')} />
      {body === 'sign-in' ? (
        <EmptyState
          title={t('personalSkills.loginTitle')}
          actions={
            <Button variant="primary" onClick={requestSignIn}>
              {t('authDialog.loginNow')}
            </Button>
          }
        />
      ) : (
        <>
          {error !== null && (
            <Alert
              variant="error"
              actions={
                <Button size="small" onClick={() => void refresh()}>
                  {t('personalSkills.retry')}
                </Button>
              }
            >
              {loadErrorText(error, t)}
            </Alert>
          )}
          {body === 'skeleton' && <CloudSkillListSkeleton label={t('personalSkills.loading')} />}
          {body === 'list' && personalId !== null && (
            <ul key={personalId} className="cloud-skill-list">
              {records.map((record) => (
                <CloudSkillCard key={record.skill.id} record={record} workspaceId={personalId} />
              ))}
            </ul>
          )}
          {body === 'empty' && (
            <EmptyState
              title={t('personalSkills.emptyTitle')}
              description={t('personalSkills.emptyDescription')}
              actions={<Button onClick={() => navigate({ page: 'device-skills' })}>{t('personalSkills.addFromDevice')}</Button>}
            />
          )}
        </>
      )}
    </div>
  );
}
