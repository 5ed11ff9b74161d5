// What the add dialog says for a space without items: loading, failed (with why) or empty.
import { describe, expect, it } from 'vitest';

import { addSkillLoadOf, type AddSkillLoadInputs } from './addSkillLoad';

const offline = new Error('Service unavailable');
const base: AddSkillLoadInputs = {
  activeTabId: 'p', catalogReady: false, failedWorkspaces: new Map(), workspacesLoading: false, workspacesError: null, retrying: false,
};

describe('add dialog load state', () => {
  it.each([
    { name: 'the first catalogue load still runs', inputs: {}, want: { status: 'loading' } },
    { name: 'the catalogue loaded', inputs: { catalogReady: true }, want: { status: 'loaded' } },
    { name: 'the active space failed', inputs: { failedWorkspaces: new Map([['p', offline]]) }, want: { status: 'failed', failure: offline } },
    // Another space failing ends the load too: the active space answered and may be empty.
    { name: 'only another space failed', inputs: { failedWorkspaces: new Map([['t', offline]]) }, want: { status: 'loaded' } },
    { name: 'a retry runs after a failure', inputs: { failedWorkspaces: new Map([['p', offline]]), retrying: true }, want: { status: 'loading' } },
    { name: 'no space yet, the list is on its way', inputs: { activeTabId: null, workspacesLoading: true }, want: { status: 'loading' } },
    { name: 'no space, the list failed', inputs: { activeTabId: null, workspacesError: 'Service unavailable' }, want: { status: 'failed', failure: 'Service unavailable' } },
    { name: 'no space, the list is really empty', inputs: { activeTabId: null }, want: { status: 'loaded' } },
  ])('$name', ({ inputs, want }) => {
    expect(addSkillLoadOf({ ...base, ...inputs })).toEqual(want);
  });
});
