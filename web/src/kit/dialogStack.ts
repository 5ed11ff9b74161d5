// The open dialogs in the order they opened. Only the topmost one answers Escape and traps Tab,
// so one key press never closes a dialog together with the confirmation above it.

const stack: symbol[] = [];

export function pushDialog(id: symbol): void {
  stack.push(id);
}

export function removeDialog(id: symbol): void {
  const index = stack.lastIndexOf(id);
  if (index >= 0) stack.splice(index, 1);
}

export function isTopDialog(id: symbol): boolean {
  return stack.length > 0 && stack[stack.length - 1] === id;
}
