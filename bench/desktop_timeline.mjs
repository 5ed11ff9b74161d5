// The start-up timeline in the desktop program's log (VELMOR_LOG=stderr): each marked line's time
// from launch, and the median of several starts. Log lines carry the wall clock's time of day.
const marked = /^\[(\d\d):(\d\d):(\d\d)\.(\d\d\d)\] \[debug\] \[velmor_host::\w+\] (.*)$/;
const halfDayMs = 12 * 3600 * 1000;

function logTimeMs(match, launchedAt) {
  const day = new Date(launchedAt);
  const midnight = new Date(day.getFullYear(), day.getMonth(), day.getDate()).getTime();
  const [hours, minutes, seconds, millis] = match.slice(1, 5).map(Number);
  const at = midnight + ((hours * 60 + minutes) * 60 + seconds) * 1000 + millis;
  return at < launchedAt - halfDayMs ? at + 2 * halfDayMs : at;
}

// Labels of one start in order, each with milliseconds from launch (the first of a repeated
// label), up to the window being seen, which `shownMs` gives.
export function timelineFromLog(output, launchedAt, shownMs) {
  const events = new Map();
  for (const line of output.split('\n')) {
    const match = marked.exec(line);
    if (match === null) continue;
    const label = match[5].replace(/^start-up: /, '').replace(/ after [\d.]+ ms$/, '');
    if (!events.has(label)) events.set(label, logTimeMs(match, launchedAt) - launchedAt);
  }
  events.set('window seen by the bench', shownMs);
  return events;
}

// Labels seen in every start with their median time, in time order, as printable lines.
export function medianTimeline(timelines) {
  const labels = [...timelines[0].keys()].filter((label) => timelines.every((t) => t.has(label)));
  const rows = labels.map((label) => {
    const times = timelines.map((t) => t.get(label)).sort((a, b) => a - b);
    return { label, ms: times[Math.floor(times.length / 2)] };
  });
  rows.sort((a, b) => a.ms - b.ms);
  return rows.map(({ label, ms }) => `  ${String(Math.round(ms)).padStart(6)}  ${label}`).join('\n');
}
