-- The product registration lists products by group and code: read in that
-- order through this index, its first rows come at once instead of after a
-- sort of every product.

CREATE INDEX IX_PRODUTO_GRUPO_PRODUTO ON TB_PRODUTO (ID_GRUPO_PRODUTO, ID_PRODUTO);
