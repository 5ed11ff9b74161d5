// The two pictures of the space type step, 280 × 240: a team of three around a table, and a
// circle of people around a star.
function svgUrl(body: string): string {
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 280 240">${body}</svg>`;
  return `data:image/svg+xml,${encodeURIComponent(svg)}`;
}

const person = (x: number, y: number, fill: string) =>
  `<circle cx="${x}" cy="${y}" r="16" fill="${fill}"/><path d="M${x - 26} ${y + 56}a26 30 0 0 1 52 0z" fill="${fill}"/>`;

export const teamOptionPictureUrl = svgUrl(
  '<rect width="280" height="240" rx="16" fill="#eaf3ff"/>' +
    person(90, 80, '#5b9cf8') +
    person(140, 66, '#147ffa') +
    person(190, 80, '#5b9cf8') +
    '<rect x="56" y="150" width="168" height="22" rx="11" fill="#9cc4fb"/>',
);

export const circleOptionPictureUrl = svgUrl(
  '<rect width="280" height="240" rx="16" fill="#fff4e6"/>' +
    '<circle cx="140" cy="120" r="78" fill="none" stroke="#ffc078" stroke-width="6" stroke-dasharray="10 12"/>' +
    '<path d="M140 92l9 19 21 3-15 14 4 21-19-10-19 10 4-21-15-14 21-3z" fill="#fa9600"/>' +
    '<circle cx="140" cy="42" r="14" fill="#fd7e14"/><circle cx="72" cy="158" r="14" fill="#fd7e14"/>' +
    '<circle cx="208" cy="158" r="14" fill="#fd7e14"/>',
);
