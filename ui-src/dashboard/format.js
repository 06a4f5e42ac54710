// Sizes as the interface writes them: "0 B", "1023 B", "1.0 KB", "1.5 MB".

const UNITS = ["B", "KB", "MB", "GB", "TB"];

export function formatBytes(bytes) {
  let value = Number(bytes);
  if (!value || !Number.isFinite(value)) return "0 B";
  let unit = 0;
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit++;
  }
  return (unit === 0 ? String(Math.round(value)) : value.toFixed(1)) + " " + UNITS[unit];
}
