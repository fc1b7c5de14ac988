-- The random code of a note's access key (cNF), drawn when the NF-e is
-- first built from the note and kept with it, so that the key never changes
-- afterwards and nobody can compute it from the issuer, series and number.
-- Notes that already have a key keep the code their key holds (its digits
-- 36 to 43); the others stay empty until they are first built.

ALTER TABLE TB_NOTA_FISCAL ADD CODIGO_NUMERICO INTEGER;

UPDATE TB_NOTA_FISCAL
   SET CODIGO_NUMERICO = CAST(SUBSTRING(TRIM(CHAVE_NFE) FROM 36 FOR 8) AS INTEGER)
 WHERE TRIM(CHAVE_NFE) SIMILAR TO '[0-9]{44}';
