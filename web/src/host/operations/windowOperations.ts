// Window controls of the frameless main window.
import { invokeCommand } from '../ipc';

export type WindowAction = 'minimize' | 'toggleMaximize' | 'close';

const operationOf: Record<WindowAction, string> = {
  minimize: 'plugin:window|minimize',
  toggleMaximize: 'plugin:window|toggle_maximize',
  close: 'plugin:window|close',
};

// Runs one window control; every failure, including running outside the desktop host, is
// ignored: a button that does nothing is the right outcome there.
export async function runWindowAction(action: WindowAction): Promise<void> {
  try {
    await invokeCommand(operationOf[action]);
  } catch {
    // ignored on purpose
  }
}

// Starts moving the window with the pointer's current press.
export async function startWindowDragging(): Promise<void> {
  try {
    await invokeCommand('plugin:window|start_dragging');
  } catch {
    // ignored on purpose
  }
}
