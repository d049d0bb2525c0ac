-- Small helpers every game script may use.

-- Clamps a number into [low, high].
function Clamp(value, low, high)
	if value < low then return low end
	if value > high then return high end
	return value
end

-- A shallow copy of a table.
function CopyTable(source)
	local copy = {}
	for key, value in pairs(source) do
		copy[key] = value
	end
	return copy
end

-- The number of entries of a table, whatever its keys.
function CountEntries(source)
	local count = 0
	for _ in pairs(source) do
		count = count + 1
	end
	return count
end
